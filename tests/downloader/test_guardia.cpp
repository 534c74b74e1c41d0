// Real copies of Halvex.exe meeting each other: pairs started at the same moment (from one program file,
// from two, and without a runtime folder) never both run, and files that another user planted where
// the guard could live neither stop a run nor lead it through a link.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "platform/settings.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kHalvex = QStringLiteral(ABISORA_BIN_DIR "/Halvex.exe");

QByteArray Huella(const QString& texto)
{
    return QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
}

class Guardia : public ::testing::Test
{
protected:
    Guardia()
    {
        using platform::Ambito;
        platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                              prueba.archivos);
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"), SitioWeb);
        QDir().mkpath(Tmp());
    }

    QString Tmp() const { return prueba.entorno.Raiz() + QStringLiteral("/tmp"); }

    void Iniciar(QProcess& proceso, const QString& programa, bool conRuntime)
    {
        QProcessEnvironment entorno = prueba.entorno.Proceso();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        entorno.insert(QStringLiteral("TMPDIR"), Tmp());
        if (!conRuntime)
            entorno.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        proceso.setProcessEnvironment(entorno);
        proceso.setWorkingDirectory(prueba.archivos);
        proceso.start(programa, {QStringLiteral("/s"), QStringLiteral("/a")});
    }

    // Runs "/s /a" with each program at the same moment; the exit codes (-1: did not end in time).
    std::vector<int> Juntas(const QStringList& programas, bool conRuntime)
    {
        std::vector<std::unique_ptr<QProcess>> procesos;
        for (const QString& programa : programas) {
            procesos.push_back(std::make_unique<QProcess>());
            Iniciar(*procesos.back(), programa, conRuntime);
        }
        std::vector<int> codigos;
        for (auto& proceso : procesos) {
            if (!proceso->waitForFinished(120000)) {
                proceso->kill();
                proceso->waitForFinished();
                codigos.push_back(-1);
                continue;
            }
            codigos.push_back(proceso->exitStatus() == QProcess::NormalExit ? proceso->exitCode() : -2);
        }
        return codigos;
    }

    // The requests that one "/s /a" run makes once the files folder holds the whole site.
    std::size_t PedidosDeUnaCorrida(bool conRuntime)
    {
        EXPECT_EQ(Juntas({kHalvex}, conRuntime), std::vector<int>{0});
        const std::size_t antes = prueba.Pedidos().size();
        EXPECT_EQ(Juntas({kHalvex}, conRuntime), std::vector<int>{0});
        return prueba.Pedidos().size() - antes;
    }

    PruebaDescargador prueba;
};

struct CasoPares
{
    const char* nombre;
    bool dosArchivos; // the two copies are different program files
    bool conRuntime;  // XDG_RUNTIME_DIR set
    int pares;
};
void PrintTo(const CasoPares& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class ParesJuntos : public Guardia, public ::testing::WithParamInterface<CasoPares>
{
};

// Each pair makes the requests of one run: the other copy ended before asking for anything.
TEST_P(ParesJuntos, TwoCopiesStartedTogetherNeverBothRun)
{
    const CasoPares& caso = GetParam();
    QStringList programas{kHalvex, kHalvex};
    const QTemporaryDir otra;
    if (caso.dosArchivos) {
        programas[1] = otra.path() + QStringLiteral("/Halvex.exe");
        ASSERT_TRUE(QFile::copy(kHalvex, programas[1]));
    }
    const std::size_t porCorrida = PedidosDeUnaCorrida(caso.conRuntime);
    ASSERT_GT(porCorrida, 0u);
    // Each run then lasts about a second, far longer than the gap between the two starts even on a
    // loaded machine: a second run is one that went on beside the first, not one that came after it.
    prueba.servidor->PonerRetardo(std::chrono::milliseconds(40));
    int ambas = 0;
    for (int par = 0; par < caso.pares; ++par) {
        const std::size_t antes = prueba.Pedidos().size();
        EXPECT_EQ(Juntas(programas, caso.conRuntime), (std::vector<int>{0, 0})) << "pair " << par;
        const std::size_t pedidos = prueba.Pedidos().size() - antes;
        EXPECT_EQ(pedidos, porCorrida) << "pair " << par;
        ambas += pedidos > porCorrida;
    }
    EXPECT_EQ(ambas, 0);
    if (!caso.conRuntime) {
        // The guard lived in a folder made for this user alone.
        struct stat datos
        {
        };
        const QByteArray carpeta = QFile::encodeName(Tmp() + QStringLiteral("/abisora-%1").arg(::geteuid()));
        ASSERT_EQ(::lstat(carpeta.constData(), &datos), 0);
        EXPECT_TRUE(S_ISDIR(datos.st_mode));
        EXPECT_EQ(datos.st_mode & 0777, 0700u);
    }
}

const CasoPares kPares[] = {
    {"OneProgramFile", false, true, 20},
    {"WithoutARuntimeFolder", false, false, 10},
    {"TwoProgramFilesOneFilesFolder", true, true, 10},
};
INSTANTIATE_TEST_SUITE_P(Halvex, ParesJuntos, ::testing::ValuesIn(kPares),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Without a runtime folder, another user made the folder the guard would use first, made it writable by
// everybody and holds its locks there (as a copy of the program would), and left links where the guard
// once kept its lock. The run goes on, in a folder of this user's own, and no link is followed.
TEST_F(Guardia, AnotherUsersPlantedFilesNeitherStopARunNorLeadItAstray)
{
    const QString programa = QFileInfo(kHalvex).canonicalFilePath();
    const QString ajena = Tmp() + QStringLiteral("/abisora-%1").arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(ajena));
    ASSERT_EQ(::chown(QFile::encodeName(ajena).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(ajena).constData(), 0777), 0);
    // The other user's copy: a shared lock on the program's lock and the downloader's title held.
    const QByteArray rutaPrograma =
        QFile::encodeName(ajena) + "/abisora-programa-" + Huella(programa) + ".lock";
    const QByteArray rutaTitulo =
        QFile::encodeName(ajena) + "/abisora-titulo-" + Huella(QStringLiteral("DLTesvos")) + ".lock";
    const int programaAjeno = ::open(rutaPrograma.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    const int tituloAjeno = ::open(rutaTitulo.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(programaAjeno, 0);
    ASSERT_GE(tituloAjeno, 0);
    struct flock lectura
    {
    };
    lectura.l_type = F_RDLCK;
    lectura.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(programaAjeno, F_SETLK, &lectura), 0);
    struct flock escritura
    {
    };
    escritura.l_type = F_WRLCK;
    escritura.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(tituloAjeno, F_OFD_SETLK, &escritura), 0);
    // Links at the names of the shared temporary folder.
    const QString victima = prueba.entorno.Raiz() + QStringLiteral("/victima");
    for (const QByteArray& nombre : {"abisora-programa-" + Huella(programa) + ".lock",
                                     "abisora-titulo-" + Huella(QStringLiteral("DLTesvos"))})
        ASSERT_EQ(::symlink(QFile::encodeName(victima).constData(),
                            (QFile::encodeName(Tmp()) + '/' + nombre).constData()),
                  0);

    EXPECT_EQ(Juntas({kHalvex}, false), std::vector<int>{0});
    EXPECT_FALSE(prueba.Pedidos().empty());
    EXPECT_FALSE(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::InicioDL).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(victima));
    struct stat datos
    {
    };
    const QByteArray propia = QFile::encodeName(prueba.entorno.Home() + QStringLiteral("/.cache/abisora"));
    ASSERT_EQ(::lstat(propia.constData(), &datos), 0);
    EXPECT_EQ(datos.st_uid, ::geteuid());
    EXPECT_EQ(datos.st_mode & 0777, 0700u);
    ::close(programaAjeno);
    ::close(tituloAjeno);
}

} // namespace

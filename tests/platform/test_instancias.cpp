// Where the single-instance guard keeps its locks and sockets, and what another user's files planted
// there do: a runtime folder that is not this user's own is not used, a link is never followed, and
// without a safe folder the guard does nothing. Also the lock of the files folder.
#include "common/Entorno.h"
#include "common/Reinicios.h"
#include "platform/instances.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ReinicioDeModulos reinicio([] { platform::Reiniciar_Instancias(); });

constexpr uid_t kOtroUsuario = 65534;

QByteArray Ruta(const QString& ruta)
{
    return QFile::encodeName(ruta);
}

bool Vacia(const QString& carpeta)
{
    return QDir(carpeta).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
}

// A folder made by another user with the given mode.
void CarpetaAjena(const QString& ruta, mode_t modo)
{
    ASSERT_TRUE(QDir().mkpath(ruta));
    ASSERT_EQ(::chown(Ruta(ruta).constData(), kOtroUsuario, kOtroUsuario), 0);
    ASSERT_EQ(::chmod(Ruta(ruta).constData(), modo), 0);
}

QString ArchivoTitulo(const QString& titulo)
{
    return QStringLiteral("abisora-titulo-") +
           QString::fromLatin1(
               QCryptographicHash::hash(titulo.toUtf8(), QCryptographicHash::Sha1).toHex().left(20)) +
           QStringLiteral(".lock");
}

// True when some open file holds the lock of the file (as a running copy holds its title).
bool Tomado(const QString& ruta)
{
    const int fd = ::open(Ruta(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock consulta
    {
    };
    consulta.l_type = F_WRLCK;
    consulta.l_whence = SEEK_SET;
    const bool tomado = ::fcntl(fd, F_OFD_GETLK, &consulta) == 0 && consulta.l_type != F_UNLCK;
    ::close(fd);
    return tomado;
}

class Guardia : public ::testing::Test
{
protected:
    Guardia() : habiaTmp(qEnvironmentVariableIsSet("TMPDIR")), tmpAnterior(qgetenv("TMPDIR"))
    {
        QDir().mkpath(Tmp());
        qputenv("TMPDIR", Ruta(Tmp()));
    }
    ~Guardia() override
    {
        platform::Reiniciar_Instancias();
        if (habiaTmp)
            qputenv("TMPDIR", tmpAnterior);
        else
            qunsetenv("TMPDIR");
    }
    QString Tmp() const { return entorno.Raiz() + QStringLiteral("/tmp"); }
    QString TmpPropia() const { return Tmp() + QStringLiteral("/abisora-") + QString::number(::geteuid()); }
    QString Cache() const { return entorno.Home() + QStringLiteral("/.cache/abisora"); }

    Entorno entorno;
    bool habiaTmp;
    QByteArray tmpAnterior;
};

enum class Runtime
{
    Propia,  // this user's, mode 0700
    Ajena,   // another user's
    Abierta, // this user's, writable by everybody
    Enlace,  // a link to this user's own folder
    Ninguna  // XDG_RUNTIME_DIR not set
};
enum class Temporal
{
    Libre,  // nothing in the temporary folder yet
    Ajena,  // "abisora-<uid>" made first by another user, writable by everybody
    Enlace, // "abisora-<uid>" a link to a folder of this user
};
enum class Usada
{
    Runtime,
    Temporal,
    Cache,
    Ninguna
};

struct CasoCarpeta
{
    const char* nombre;
    Runtime runtime;
    Temporal temporal;
    bool cacheAjena; // ~/.cache/abisora made first by another user
    Usada usada;
};
void PrintTo(const CasoCarpeta& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class CarpetaDeLaGuardia : public Guardia, public ::testing::WithParamInterface<CasoCarpeta>
{
};

TEST_P(CarpetaDeLaGuardia, OnlyAFolderOfThisUserAloneHoldsTheTitle)
{
    const CasoCarpeta& caso = GetParam();
    const QString otra = entorno.Raiz() + QStringLiteral("/otra");
    switch (caso.runtime) {
    case Runtime::Propia:
        break;
    case Runtime::Ajena:
        CarpetaAjena(otra, 0700);
        qputenv("XDG_RUNTIME_DIR", Ruta(otra));
        break;
    case Runtime::Abierta:
        ASSERT_TRUE(QDir().mkpath(otra));
        ASSERT_EQ(::chmod(Ruta(otra).constData(), 0777), 0);
        qputenv("XDG_RUNTIME_DIR", Ruta(otra));
        break;
    case Runtime::Enlace:
        ASSERT_EQ(::symlink(Ruta(entorno.Runtime()).constData(), Ruta(otra).constData()), 0);
        qputenv("XDG_RUNTIME_DIR", Ruta(otra));
        break;
    case Runtime::Ninguna:
        qunsetenv("XDG_RUNTIME_DIR");
        break;
    }
    const QString destinoEnlace = entorno.Raiz() + QStringLiteral("/destino");
    if (caso.temporal == Temporal::Ajena)
        CarpetaAjena(TmpPropia(), 0777);
    if (caso.temporal == Temporal::Enlace) {
        ASSERT_TRUE(QDir().mkpath(destinoEnlace));
        ASSERT_EQ(::chmod(Ruta(destinoEnlace).constData(), 0700), 0);
        ASSERT_EQ(::symlink(Ruta(destinoEnlace).constData(), Ruta(TmpPropia()).constData()), 0);
    }
    if (caso.cacheAjena)
        CarpetaAjena(Cache(), 0700);

    const QString titulo = QStringLiteral("SCR: Abisora /s");
    platform::PonerTituloPrograma(titulo);

    const QString carpetas[] = {entorno.Runtime(), TmpPropia(), Cache()};
    for (int i = 0; i < 3; ++i) {
        const QString cerrojo = carpetas[i] + QLatin1Char('/') + ArchivoTitulo(titulo);
        const bool esta = static_cast<int>(caso.usada) == i;
        EXPECT_EQ(Tomado(cerrojo), esta) << cerrojo.toStdString();
        if (!esta)
            continue;
        struct stat datos
        {
        };
        ASSERT_EQ(::lstat(Ruta(carpetas[i]).constData(), &datos), 0);
        EXPECT_TRUE(S_ISDIR(datos.st_mode));
        EXPECT_EQ(datos.st_uid, ::geteuid());
        EXPECT_EQ(datos.st_mode & 077, 0u);
    }
    // Nothing was made in another user's folder or through a link.
    if (caso.runtime == Runtime::Ajena || caso.runtime == Runtime::Abierta) {
        EXPECT_TRUE(Vacia(otra));
    }
    if (caso.temporal == Temporal::Ajena) {
        EXPECT_TRUE(Vacia(TmpPropia()));
    }
    if (caso.temporal == Temporal::Enlace) {
        EXPECT_TRUE(Vacia(destinoEnlace));
    }
    // Without a safe folder nothing holds the title and the copy goes on as if alone.
    if (caso.usada == Usada::Ninguna) {
        EXPECT_FALSE(platform::TraerAlFrente(titulo));
        EXPECT_FALSE(platform::OtraCopiaConTitulo(titulo));
    }
}

const CasoCarpeta kCarpetas[] = {
    {"OwnRuntimeFolder", Runtime::Propia, Temporal::Libre, false, Usada::Runtime},
    {"RuntimeFolderOfAnotherUser", Runtime::Ajena, Temporal::Libre, false, Usada::Temporal},
    {"RuntimeFolderEveryoneCanWrite", Runtime::Abierta, Temporal::Libre, false, Usada::Temporal},
    {"RuntimeFolderIsALink", Runtime::Enlace, Temporal::Libre, false, Usada::Temporal},
    {"NoRuntimeFolder", Runtime::Ninguna, Temporal::Libre, false, Usada::Temporal},
    {"TemporaryFolderMadeFirstByAnotherUser", Runtime::Ninguna, Temporal::Ajena, false, Usada::Cache},
    {"TemporaryFolderIsALink", Runtime::Ninguna, Temporal::Enlace, false, Usada::Cache},
    {"AnotherUsersFoldersEverywhere", Runtime::Ajena, Temporal::Ajena, true, Usada::Ninguna},
};
INSTANTIATE_TEST_SUITE_P(Instancias, CarpetaDeLaGuardia, ::testing::ValuesIn(kCarpetas),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A copy that holds a title keeps it; the search leaves out this copy's own title; a link planted at a
// title's lock is not followed and holds nothing.
TEST_F(Guardia, ATitleIsHeldByOneCopyAndNeverThroughALink)
{
    const QString titulo = QStringLiteral("DLTesvos");
    const QString cerrojo = entorno.Runtime() + QLatin1Char('/') + ArchivoTitulo(titulo);

    // Another copy (another open file of the lock) holds the title.
    const int otra = ::open(Ruta(cerrojo).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(otra, 0);
    struct flock toma
    {
    };
    toma.l_type = F_WRLCK;
    toma.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(otra, F_OFD_SETLK, &toma), 0);
    platform::PonerTituloPrograma(titulo);
    EXPECT_TRUE(platform::OtraCopiaConTitulo(titulo));
    EXPECT_FALSE(platform::OtraCopiaConTitulo(QStringLiteral("DLTesvos otro")));
    ::close(otra);
    EXPECT_FALSE(platform::OtraCopiaConTitulo(titulo));

    // Now free, this copy takes it, and does not find itself.
    platform::PonerTituloPrograma(titulo);
    EXPECT_TRUE(Tomado(cerrojo));
    EXPECT_FALSE(platform::OtraCopiaConTitulo(titulo));
    platform::PonerTituloPrograma(QStringLiteral("unwanted instance"));
    EXPECT_FALSE(Tomado(cerrojo));

    // A link at the lock's name.
    ASSERT_TRUE(QFile::remove(cerrojo));
    const QString victima = entorno.Raiz() + QStringLiteral("/victima");
    ASSERT_EQ(::symlink(Ruta(victima).constData(), Ruta(cerrojo).constData()), 0);
    platform::PonerTituloPrograma(titulo);
    EXPECT_FALSE(QFileInfo::exists(victima));
    EXPECT_FALSE(platform::TraerAlFrente(titulo));
}

// The files folder's lock: one holder at a time, also for a copy that reaches the folder through a
// link; nothing is added to the folder.
struct CasoCarpetaArchivos
{
    const char* nombre;
    bool otraLaTiene; // another copy holds the lock
    bool enlace;      // this copy reaches the folder through a link
    bool toma;        // the answer
};
void PrintTo(const CasoCarpetaArchivos& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class CerrojoCarpetaArchivos : public Guardia, public ::testing::WithParamInterface<CasoCarpetaArchivos>
{
};

TEST_P(CerrojoCarpetaArchivos, OneCopyWorksInAFilesFolder)
{
    const CasoCarpetaArchivos& caso = GetParam();
    const QString archivos = entorno.Raiz() + QStringLiteral("/KVTSS");
    ASSERT_TRUE(QDir().mkpath(archivos));
    QString usada = archivos;
    if (caso.enlace) {
        usada = entorno.Raiz() + QStringLiteral("/enlace");
        ASSERT_EQ(::symlink(Ruta(archivos).constData(), Ruta(usada).constData()), 0);
    }
    // Another copy: another open of the folder.
    auto otraCopia = [&] { return ::open(Ruta(archivos).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    int otra = -1;
    if (caso.otraLaTiene) {
        otra = otraCopia();
        ASSERT_GE(otra, 0);
        ASSERT_EQ(::flock(otra, LOCK_EX | LOCK_NB), 0);
    }
    EXPECT_EQ(platform::BloquearCarpetaArchivos(usada), caso.toma);
    if (otra >= 0) {
        ::close(otra);
        EXPECT_TRUE(platform::BloquearCarpetaArchivos(usada));
    }
    // Held now: no other copy can take it.
    const int intento = otraCopia();
    ASSERT_GE(intento, 0);
    EXPECT_NE(::flock(intento, LOCK_EX | LOCK_NB), 0);
    ::close(intento);
    EXPECT_TRUE(Vacia(archivos));
}

const CasoCarpetaArchivos kCerrojos[] = {
    {"Free", false, false, true},
    {"HeldByAnotherCopy", true, false, false},
    {"HeldByAnotherCopyReachedThroughALink", true, true, false},
};
INSTANTIATE_TEST_SUITE_P(Instancias, CerrojoCarpetaArchivos, ::testing::ValuesIn(kCerrojos),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace

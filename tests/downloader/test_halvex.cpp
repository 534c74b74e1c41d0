// Halvex.exe as a program: runs started by switches against the sample site served on 127.0.0.1,
// a run killed part-way, and a second copy meeting the first.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "platform/settings.h"
#include "shared/Buscar.h"
#include "shared/Catalogo.h"
#include "shared/wSSaver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kHalvex = QStringLiteral(ABISORA_BIN_DIR "/Halvex.exe");

class Halvex : public ::testing::Test
{
protected:
    Halvex()
    {
        using platform::Ambito;
        platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                              prueba.archivos);
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"), SitioWeb);
    }

    void Iniciar(QProcess& proceso, const QString& linea)
    {
        QProcessEnvironment entorno = prueba.entorno.Proceso();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        proceso.setProcessEnvironment(entorno);
        proceso.setWorkingDirectory(prueba.archivos);
        proceso.start(kHalvex, linea.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        ASSERT_TRUE(proceso.waitForStarted(10000));
    }
    // Runs the program to its end; its exit code, or -1 when it did not end in time.
    int Ejecutar(const QString& linea, int segundos = 120)
    {
        QProcess proceso;
        Iniciar(proceso, linea);
        if (!proceso.waitForFinished(segundos * 1000)) {
            proceso.kill();
            proceso.waitForFinished();
            return -1;
        }
        return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -2;
    }
    QString Principal(const QString& clave) { return prueba.ValorCatalogo(Catalogo::Principal, clave); }

    // Every file of the cache but the catalogue is a whole copy of the same file of the site.
    void CacheEsCopiaDelSitio()
    {
        for (const QString& archivo : ArchivosBajo(prueba.archivos)) {
            if (archivo == QLatin1String("Abisora.ini"))
                continue;
            EXPECT_EQ(LeerArchivo(prueba.EnArchivos(archivo)),
                      LeerArchivo(prueba.sitio + QLatin1Char('/') + archivo))
                << archivo.toStdString();
        }
    }

    // The tesvo pages of the site, by number.
    std::map<int, QString> PaginasDelSitio() const
    {
        static const QRegularExpression pagina(
            QStringLiteral("^htmtesvo/inde(?:tes|c)\\d+-\\d+/tesvo0*(\\d+)\\.htm$"));
        std::map<int, QString> paginas;
        for (const QString& archivo : ArchivosBajo(prueba.sitio)) {
            const auto m = pagina.match(archivo);
            if (m.hasMatch())
                paginas[m.captured(1).toInt()] = archivo;
        }
        return paginas;
    }

    // The cache path of a picture reference of a page.
    static QString RutaImagen(const QString& pagina, const QString& referencia)
    {
        return QDir::cleanPath(QFileInfo(pagina).path() + QLatin1Char('/') +
                               QString(referencia).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    PruebaDescargador prueba;
};

TEST_F(Halvex, NewFullReviewAndIncompleteRunsAgainstTheSampleSite)
{
    const auto paginas = PaginasDelSitio();
    ASSERT_FALSE(paginas.empty());
    const int ultimo = paginas.rbegin()->first;

    ASSERT_EQ(Ejecutar(QStringLiteral("/s /n")), 0);
    CacheEsCopiaDelSitio();
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), QString::number(ultimo));
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), QString::number(paginas.size()));
    for (const auto& [n, pagina] : paginas) {
        const QString seccion = Seccion_Tesvo(static_cast<qint16>(n));
        EXPECT_TRUE(QFile::exists(prueba.EnArchivos(pagina))) << pagina.toStdString();
        const LecturaDescarga lectura =
            Leer_Pagina_Descarga(Leer_Texto_Pagina(prueba.sitio + QLatin1Char('/') + pagina));
        EXPECT_EQ(prueba.ValorCatalogo(seccion, Catalogo::Nombre), lectura.titulo.left(77))
            << pagina.toStdString();
        if (lectura.hayTitulo) {
            EXPECT_EQ(prueba.ValorCatalogo(seccion, Catalogo::ArchivoHTML)
                          .replace(QLatin1Char('\\'), QLatin1Char('/')),
                      QLatin1Char('/') + pagina);
        }
    }

    // A full run started from the options dialog's button finds the same and fetches nothing again.
    const auto antes = prueba.Pedidos().size();
    ASSERT_EQ(Ejecutar(QStringLiteral("/c /a")), 0);
    CacheEsCopiaDelSitio();
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), QString::number(ultimo));
    for (std::size_t i = antes; i < prueba.Pedidos().size(); ++i)
        EXPECT_EQ(prueba.Pedidos()[i].find("/fototesv/"), std::string::npos);

    // A review with the server stopped marks a removed picture as missing; the incomplete-files run,
    // with the server back, fetches it again.
    const QString pagina = paginas.begin()->second;
    const LecturaDescarga lectura = Leer_Pagina_Descarga(Leer_Texto_Pagina(prueba.EnArchivos(pagina)));
    ASSERT_FALSE(lectura.imagenes.isEmpty());
    const QString quitada = RutaImagen(pagina, lectura.imagenes.first());
    ASSERT_TRUE(QFile::remove(prueba.EnArchivos(quitada))) << quitada.toStdString();
    prueba.servidor->Detener();
    ASSERT_EQ(Ejecutar(QStringLiteral("/s /r")), 0);
    const QString seccion = Seccion_Tesvo(static_cast<qint16>(paginas.begin()->first));
    EXPECT_EQ(prueba.ValorCatalogo(seccion, Catalogo::FaltanArchivos), "V");
    ASSERT_NE(prueba.servidor->Iniciar(prueba.servidor->Puerto()), 0);
    Grabar_Catalogo(prueba.archivos, Catalogo::Principal, Catalogo::Ultimo_DL_Exitoso,
                    QStringLiteral("01/01/2000"));
    ASSERT_EQ(Ejecutar(QStringLiteral("/s /i")), 0);
    EXPECT_EQ(prueba.ValorCatalogo(seccion, Catalogo::FaltanArchivos), "F");
    EXPECT_TRUE(QFile::exists(prueba.EnArchivos(quitada)));
    CacheEsCopiaDelSitio();
}

// A run killed while a picture stalls leaves a catalogue that reads and no partial file.
TEST_F(Halvex, RunKilledPartWayLeavesNoPartialFile)
{
    const auto paginas = PaginasDelSitio();
    ASSERT_GE(paginas.size(), 2u);
    const QString pagina = std::next(paginas.begin())->second;
    const LecturaDescarga lectura =
        Leer_Pagina_Descarga(Leer_Texto_Pagina(prueba.sitio + QLatin1Char('/') + pagina));
    ASSERT_FALSE(lectura.imagenes.isEmpty());
    const QString imagen = RutaImagen(pagina, lectura.imagenes.first());
    prueba.servidor->PonerFalla((QLatin1Char('/') + imagen).toStdString(), Falla::DetenidaAMedias);

    QProcess proceso;
    Iniciar(proceso, QStringLiteral("/s /a"));
    QElapsedTimer reloj;
    reloj.start();
    auto pedida = [&] {
        for (const std::string& p : prueba.Pedidos())
            if (QString::fromStdString(p) == QLatin1Char('/') + imagen)
                return true;
        return false;
    };
    while (!pedida() && reloj.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_TRUE(pedida());
    QThread::msleep(300);
    proceso.kill(); // SIGKILL, or TerminateProcess: no chance to clean up
    proceso.waitForFinished(10000);

    EXPECT_FALSE(QFile::exists(prueba.EnArchivos(imagen)));
    for (const QString& archivo : ArchivosBajo(prueba.archivos)) {
        // Linux names a file only when it is complete; on Windows the killed fetch's hidden temporary
        // file stays until the next fetch of that file removes it.
        if (EnWindows() && archivo.endsWith(QLatin1String(".part"))) {
            QFile::remove(prueba.EnArchivos(archivo));
            continue;
        }
        EXPECT_FALSE(QFileInfo(archivo).fileName().startsWith(QLatin1Char('.'))) << archivo.toStdString();
    }
    CacheEsCopiaDelSitio();
    // The catalogue reads: every line is a section or a key, and the first tesvo is complete.
    for (const QString& linea : prueba.LineasCatalogo())
        EXPECT_TRUE(linea.startsWith(QLatin1Char('[')) || linea.contains(QLatin1Char('=')))
            << linea.toStdString();
    EXPECT_EQ(Principal(Catalogo::InicioDL), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(prueba
                     .ValorCatalogo(Seccion_Tesvo(static_cast<qint16>(paginas.begin()->first)),
                                    Catalogo::FaltanArchivos)
                     .isEmpty());
}

// A first run killed at any moment leaves a catalogue that lists every tesvo stored so far: the last
// number and the count go with each tesvo's section, so the saver has them to show at once.
class HalvexMatado : public Halvex, public ::testing::WithParamInterface<int>
{
};

TEST_P(HalvexMatado, FirstRunKilledLeavesACatalogueTheSaverShows)
{
    const int tesvo = GetParam(); // killed once the site was asked for this tesvo's page
    prueba.servidor->PonerRetardo(std::chrono::milliseconds(15));
    QProcess proceso;
    Iniciar(proceso, QStringLiteral("/s /n"));
    const QRegularExpression pagina(QStringLiteral("/tesvo0*(\\d+)\\.htm$"));
    auto alcanzado = [&] {
        for (const std::string& p : prueba.Pedidos())
            if (const auto m = pagina.match(QString::fromStdString(p));
                m.hasMatch() && m.captured(1).toInt() >= tesvo)
                return true;
        return false;
    };
    QElapsedTimer reloj;
    reloj.start();
    while (!alcanzado() && proceso.state() == QProcess::Running && reloj.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_EQ(proceso.state(), QProcess::Running) << "the run ended before it could be killed";
    proceso.kill();
    proceso.waitForFinished(10000);

    // The tesvo sections written, by number, and the keys that go with them.
    QList<int> secciones;
    const QRegularExpression seccion(QStringLiteral("^\\[Tesvo_(\\d+)\\]$"));
    for (const QString& linea : prueba.LineasCatalogo())
        if (const auto m = seccion.match(linea); m.hasMatch())
            secciones << m.captured(1).toInt();
    ASSERT_GE(secciones.size(), tesvo - 2) << "tesvos stored before the kill";
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), QString::number(secciones.constLast()));
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), QString::number(secciones.size()));
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), "");
    // The saver's reading lists each of them whose page has a title, and each page is on disk.
    const ListaCatalogo lista = Enumerar_Catalogo_Salvapantallas(prueba.archivos);
    EXPECT_GE(lista.entradas.size(), std::size_t(secciones.size()) - 1);
    for (const EntradaCatalogo& e : lista.entradas)
        EXPECT_TRUE(QFile::exists(prueba.EnArchivos(e.archivoHTML))) << e.archivoHTML.toStdString();
}
INSTANTIATE_TEST_SUITE_P(Halvex, HalvexMatado, ::testing::Values(3, 9, 17),
                         [](const auto& info) { return "AtTesvo" + std::to_string(info.param); });

// A hidden run against a site whose every response trickles ends within the run's ceiling, records
// a fruitless run and leaves no partial file. The bounds come from the settings.
TEST_F(Halvex, HiddenRunAgainstADrippingSiteEndsInBoundedTime)
{
    using platform::Ambito;
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SegundosTasaMinima"),
                          QStringLiteral("30"));
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SegundosMaximosCorrida"),
                          QStringLiteral("3"));
    prueba.servidor->PonerGoteo(1, std::chrono::milliseconds(200), true);
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_EQ(Ejecutar(QStringLiteral("/s /n"), 60), 0);
    EXPECT_LT(reloj.elapsed(), 10000);
    EXPECT_FALSE(prueba.Pedidos().empty());
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil),
              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "");
    for (const QString& archivo : ArchivosBajo(prueba.archivos))
        EXPECT_EQ(archivo, QStringLiteral("Abisora.ini"));
}

// A hidden run that cannot store what it fetches: each file the program writes is limited to 32 KB (as
// a disk with that much room left would take it), and the site's pictures are larger. The run stops
// after the first tesvo, leaves no partial file, records a fruitless day and ends with a status that
// says so. Once there is room, the next run stores everything.
TEST_F(Halvex, HiddenRunThatCannotStoreStopsLeavesNoPartialFileAndSaysSo)
{
    SOLO_LINUX("the limit on a file's size is a Linux process limit");
    QDir(prueba.sitio).removeRecursively();
    for (int n = 1; n <= 6; ++n) {
        prueba.EnSitio(Grupo(n) + QStringLiteral("/tesvo%1.htm").arg(n),
                       HtmlTesvo(QStringLiteral("Tesvo %1").arg(n), {QStringLiteral("foto%1.jpg").arg(n)}));
        prueba.EnSitio(Grupo(n) + QStringLiteral("/foto%1.jpg").arg(n), QByteArray(64 * 1024, 'J'));
    }
    QProcess proceso;
    LimitarTamanoDeArchivos(proceso, 32 * 1024);
    Iniciar(proceso, QStringLiteral("/s /n"));
    ASSERT_TRUE(proceso.waitForFinished(60000));
    EXPECT_EQ(proceso.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proceso.exitCode(), 2);

    const QString hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), hoy);
    // The one tesvo stored is listed, its picture missing.
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "1");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_001"), Catalogo::FaltanArchivos), "V");
    // Only the catalogue and the first page, whole; nothing of the pictures, nothing half-written.
    const QStringList esperados{QStringLiteral("Abisora.ini"), Grupo(1) + QStringLiteral("/tesvo1.htm")};
    EXPECT_EQ(ArchivosBajo(prueba.archivos), esperados);
    CacheEsCopiaDelSitio();
    // Nothing past the first tesvo's group was asked for.
    for (const std::string& pedido : prueba.Pedidos())
        EXPECT_NE(pedido.find("/indetes1-10/"), std::string::npos) << pedido;
    QString memo;
    Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DL_SinEspacio"), memo);
    EXPECT_TRUE(memo.startsWith(hoy + QLatin1Char(' '))) << memo.toStdString();

    // With room again ("/a": a fruitless day does not hold a full run back).
    EXPECT_EQ(Ejecutar(QStringLiteral("/s /a")), 0);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "6");
    CacheEsCopiaDelSitio();
    Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DL_SinEspacio"), memo);
    EXPECT_EQ(memo.trimmed(), "");
}

// A hidden run started while a window of the downloader is open brings that window forward and ends.
TEST_F(Halvex, SecondCopyWithARunSwitchMeetsTheFirst)
{
    QProcess primera;
    Iniciar(primera, QStringLiteral("/c /x"));
    QThread::msleep(1500);
    ASSERT_EQ(primera.state(), QProcess::Running);
    EXPECT_EQ(Ejecutar(QStringLiteral("/s /n"), 30), 0);
    EXPECT_EQ(Principal(Catalogo::InicioDL), "");
    EXPECT_TRUE(prueba.Pedidos().empty());
    primera.kill();
    primera.waitForFinished();
}

// A hidden run loads no library it does not need: SDL is loaded at the first sound, and the network
// is libcurl's, not Qt's.
TEST_F(Halvex, HiddenRunLoadsNoSoundLibrary)
{
    SOLO_LINUX("reads the Linux loader's list of libraries; the Windows programs are single files that "
               "import only Windows' own DLLs (windows/dlls.sh)");
    QProcess proceso;
    QProcessEnvironment entorno = prueba.entorno.Proceso();
    // The loader lists what it maps for the program and stops before running it.
    entorno.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    proceso.setProcessEnvironment(entorno);
    proceso.start(kHalvex, {QStringLiteral("/s"), QStringLiteral("/n")});
    ASSERT_TRUE(proceso.waitForFinished(10000));
    const QString cargadas = QString::fromLocal8Bit(proceso.readAllStandardOutput());
    ASSERT_TRUE(cargadas.contains(QLatin1String("libQt6Core"))) << cargadas.toStdString();
    for (const char* biblioteca : {"libQt6Network", "libSDL2"})
        EXPECT_FALSE(cargadas.contains(QLatin1String(biblioteca))) << biblioteca;
}

} // namespace

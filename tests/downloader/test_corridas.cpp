// The download runs: numbers tried, look-ahead and stop rules, the second folder name, the review
// and incomplete-files runs, stopping, and what each run records in the catalogue.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/Corridas.h"
#include "downloader/Cosecha.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class Registro : public VistaDescarga
{
public:
    Registro() { Fijar_Vista(this); }
    ~Registro() override { Fijar_Vista(nullptr); }
    void Poner_Texto_Corrida(const QString& texto) override
    {
        textos << texto;
        if (alTexto)
            alTexto(texto);
    }
    void Habilitar_Botones(bool h) override { botones << h; }
    void Mostrar_Fin_Corrida(const QString& texto) override { fin = texto; }
    bool Cerrar_Al_Terminar() override { return cerrar; }
    void Terminar_Programa() override { ++terminado; }
    std::function<void(const QString&)> alTexto;
    QStringList textos;
    QString fin;
    QList<bool> botones;
    bool cerrar = false;
    int terminado = 0;
};

class Corrida : public ::testing::Test
{
protected:
    Corrida() : prueba(QString()) {}

    // Tesvo n on the site under `nombre` ("indetes" or "indec") with one picture.
    void Publicar(int n, const char* nombre = "indetes")
    {
        const QString grupo = Grupo(n, nombre);
        prueba.EnSitio(grupo + QStringLiteral("/tesvo%1.htm").arg(n, 3, 10, QLatin1Char('0')),
                       HtmlTesvo(QStringLiteral("Tesvo %1").arg(n), {QStringLiteral("foto%1.jpg").arg(n)}));
        prueba.EnSitio(grupo + QStringLiteral("/foto%1.jpg").arg(n), "JPG");
    }
    QString Principal(const QString& clave) { return prueba.ValorCatalogo(Catalogo::Principal, clave); }
    // The tesvo numbers whose pages were asked for, in order, once each.
    std::vector<int> NumerosPedidos() const
    {
        static const QRegularExpression pagina(QStringLiteral("/tesvo0*(\\d+)\\.htm$"));
        std::vector<int> numeros;
        for (const std::string& p : prueba.Pedidos()) {
            const auto m = pagina.match(QString::fromStdString(p));
            if (m.hasMatch() && (numeros.empty() || numeros.back() != m.captured(1).toInt()))
                numeros.push_back(m.captured(1).toInt());
        }
        return numeros;
    }
    QString Hoy() const { return QStringLiteral("15/03/2024"); }

    PruebaDescargador prueba;
    Registro vista;
};

TEST_F(Corrida, FirstNewRunLooksAheadAndMovesTheEnd)
{
    for (int n : {1, 2, 3, 4, 5, 6, 8})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    // 1 found pushes the end to 7, 6 found pushes it to 12; 7 is missing, 8 is found, 9 to 12 are not.
    EXPECT_EQ(NumerosPedidos(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(vista.textos.first(), "Bajando tesvo 1 de 2");
    EXPECT_EQ(vista.textos.last(), "Bajando tesvo 12 de 12");
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "8");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "7");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), Hoy());
    EXPECT_EQ(Principal(Catalogo::InicioDL), Hoy());
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_008"), Catalogo::Nombre), "Tesvo 8");
    EXPECT_TRUE(QFile::exists(prueba.EnArchivos(Grupo(8) + QStringLiteral("/foto8.jpg"))));
    // Principal is written first (InicioDL) and finished last.
    const QStringList lineas = prueba.LineasCatalogo();
    EXPECT_EQ(lineas.first(), "[Principal]");
    EXPECT_EQ(lineas.mid(1, 4),
              (QStringList{"InicioDL=" + Hoy(), QStringLiteral("Cant_de_Tesvos_Cacheados=7"),
                           QStringLiteral("Ultimo_Tesvo_Cacheado=8"), "Ultimo_DL_Exitoso=" + Hoy()}));
    EXPECT_EQ(vista.terminado, 0);
}

TEST_F(Corrida, NewRunThatFindsNothingTriesTwoNumbersAndRecordsAFruitlessDay)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    prueba.servidor->BorrarPedidos();
    platform::FijarHoy(QDate(2024, 3, 20));
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(NumerosPedidos(), (std::vector<int>{4, 5}));
    // Each number under both folder names and every page name.
    EXPECT_EQ(prueba.Pedidos().size(), 2u * (3 + 3));
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), Hoy());
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "20/03/2024");
    EXPECT_EQ(Principal(Catalogo::InicioDL), "20/03/2024");
    // The count goes on from the stored value.
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "3");
}

TEST_F(Corrida, TesvoUnderTheSecondFolderNamePushesTheEndFurther)
{
    Publicar(1);
    Publicar(4, "indec");
    Bajar_Tesvos(ModoDescarga::Nuevos);
    // 1 pushes the end to 7; 4, found under the second name, lies within five of 7 and pushes it to 12.
    EXPECT_EQ(NumerosPedidos().back(), 12);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "4");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_004"), Catalogo::ArchivoHTML),
              "\\htmtesvo/indec1-10\\tesvo004.htm");
    EXPECT_TRUE(QFile::exists(prueba.EnArchivos(QStringLiteral("htmtesvo/indec1-10/foto4.jpg"))));
}

TEST_F(Corrida, FullRunOnAnEmptyCacheTriesAHundredNumbers)
{
    Publicar(2);
    Publicar(99);
    Bajar_Tesvos(ModoDescarga::Todos);
    const std::vector<int> numeros = NumerosPedidos();
    EXPECT_EQ(numeros.front(), 1);
    EXPECT_EQ(numeros.back(), 105); // 99 found near the end pushes it to 105
    EXPECT_EQ(std::set<int>(numeros.begin(), numeros.end()).size(), 105u);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "99");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "2");
}

TEST_F(Corrida, FullRunThatFindsFewerTesvosKeepsTheLastNumber)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    for (const QString& carpeta : {prueba.sitio, prueba.archivos})
        QFile::remove(carpeta + QLatin1Char('/') + Grupo(3) + QStringLiteral("/tesvo003.htm"));
    platform::FijarHoy(QDate(2024, 3, 16));
    Bajar_Tesvos(ModoDescarga::Todos);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "16/03/2024");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), Hoy());
    // A full run counts from zero.
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "2");
}

TEST_F(Corrida, ReviewWithTheServerStoppedRebuildsTheCatalogueFromDisk)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    // The server waits for its open connections when it stops; the fetches' own go first.
    platform::CerrarConexionesDescarga();
    prueba.servidor->Detener();
    QFile::remove(prueba.EnArchivos(Grupo(2) + QStringLiteral("/foto2.jpg")));
    QFile::remove(prueba.EnArchivos(QStringLiteral("Abisora.ini")));
    prueba.internet.descargas.clear();
    SoloRevisar = true;
    Bajar_Tesvos(ModoDescarga::Todos);
    EXPECT_TRUE(prueba.internet.descargas.isEmpty());
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 0);
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_001"), Catalogo::FaltanArchivos), "F");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_002"), Catalogo::FaltanArchivos), "V");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_003"), Catalogo::Nombre), "Tesvo 3");
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "3");
}

// A run that cannot reach the site: once its first fetches have failed before reaching it, the rest
// fail without going to the network. Pages and pictures on disk are still found and recorded, so the
// catalogue and the files end as after a run whose every fetch is made and fails.
TEST_F(Corrida, RunThatCannotReachTheSiteGivesItUpAndEndsAsTheSlowRun)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    ASSERT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    QFile::remove(prueba.EnArchivos(Grupo(2) + QStringLiteral("/foto2.jpg")));
    // The full run then walks up to 20, asking for every page from 4 on.
    Grabar_Catalogo(prueba.archivos, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado,
                    QStringLiteral("20"));
    const QString puertoCerrado = QStringLiteral("http://127.0.0.1:%1").arg(prueba.servidor->Puerto());
    platform::CerrarConexionesDescarga();
    prueba.servidor->Detener();
    QTemporaryDir antes;
    CopiarCarpeta(prueba.archivos, antes.path());

    // Each fetch (or batch) moves the clock 100 ms on.
    qint64 reloj = 0;
    int llamadas = 0;
    prueba.internet.antesDeDescargar = [&] {
        platform::FijarTickCount(reloj += 100);
        ++llamadas;
    };
    struct Final
    {
        QStringList catalogo;
        QStringList archivos;
        int llamadas;
        QString texto;
    };
    auto correr = [&](const QString& sitio, bool reales) {
        QDir(prueba.archivos).removeRecursively();
        CopiarCarpeta(antes.path(), prueba.archivos);
        SitioWeb = sitio;
        prueba.internet.descargasReales = reales;
        prueba.internet.fallaFalsa = platform::ResultadoDescarga::Otro;
        llamadas = 0;
        platform::FijarTickCount(reloj = 0);
        Bajar_Tesvos(ModoDescarga::Todos);
        return Final{prueba.LineasCatalogo(), ArchivosBajo(prueba.archivos), llamadas, vista.fin};
    };
    const Final lenta = correr(SitioWeb, false);
    const std::pair<const char*, Final> rapidas[] = {
        {"UnresolvableName", correr(QStringLiteral("http://sitio.invalid"), true)},
        {"RefusingPort", correr(puertoCerrado, true)},
    };
    platform::FijarTickCount(-1);
    ASSERT_GT(lenta.llamadas, 30);
    for (const auto& [nombre, rapida] : rapidas) {
        EXPECT_EQ(rapida.catalogo, lenta.catalogo) << nombre;
        EXPECT_EQ(rapida.archivos, lenta.archivos) << nombre;
        EXPECT_LE(rapida.llamadas, 6) << nombre;
        EXPECT_EQ(rapida.texto, QStringLiteral("Sin conexión con el sitio")) << nombre;
    }
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_002"), Catalogo::FaltanArchivos), "V");
}

// A site that fails the first connections of a run and then answers is walked as usual.
TEST_F(Corrida, SiteThatFailsOnlyTheFirstConnectionsIsStillWalked)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    qint64 reloj = 0;
    int llamadas = 0;
    prueba.internet.antesDeDescargar = [&] {
        platform::FijarTickCount(reloj += 100);
        prueba.internet.descargasReales = ++llamadas > 2;
    };
    platform::FijarTickCount(0);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    platform::FijarTickCount(-1);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_003"), Catalogo::Nombre), "Tesvo 3");
    EXPECT_EQ(vista.fin, QStringLiteral("2 tesvos nuevos"));
}

// A run that cannot store what it fetches stops fetching after the current tesvo and ends as a run
// that reached nothing; it tells so, and leaves the memo that keeps the screen saver from starting it
// again at once. The next run that ends otherwise clears the memo.
TEST_F(Corrida, RunThatCannotStoreStopsAndEndsAsAFruitlessOne)
{
    for (int n : {1, 2, 3, 4})
        Publicar(n);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    ASSERT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "4");
    for (int n : {5, 6, 7})
        Publicar(n);
    // Every file fetched from tesvo 5 on cannot be written.
    int llamadas = 0;
    prueba.internet.antesDeDescargar = [&] {
        ++llamadas;
        prueba.internet.descargasReales = false;
        prueba.internet.fallaFalsa = platform::ResultadoDescarga::ErrorEscritura;
    };
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(llamadas, 1);
    EXPECT_EQ(vista.fin, QStringLiteral("No hay espacio en el disco"));
    EXPECT_EQ(Fin_Ultima_Corrida(), FinCorrida::SinEspacio);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "4");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), Hoy());
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_005"), Catalogo::Nombre), "");
    EXPECT_FALSE(QFileInfo::exists(prueba.EnArchivos(Grupo(5) + QStringLiteral("/tesvo005.htm"))));
    QString memo;
    Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DL_SinEspacio"), memo);
    EXPECT_TRUE(memo.startsWith(Hoy() + QLatin1Char(' '))) << memo.toStdString();

    prueba.internet.antesDeDescargar = nullptr;
    prueba.internet.descargasReales = true;
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(Fin_Ultima_Corrida(), FinCorrida::Bien);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "7");
    Leer_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DL_SinEspacio"), memo);
    EXPECT_EQ(memo.trimmed(), "");
}

// A catalogue that cannot be written (here a folder in its place) stops the run before it fetches
// anything, as a full disk does.
TEST_F(Corrida, CatalogueThatCannotBeWrittenStopsTheRun)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    ASSERT_TRUE(QDir().mkpath(prueba.EnArchivos(QStringLiteral("Abisora.ini"))));
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(Fin_Ultima_Corrida(), FinCorrida::SinEspacio);
    EXPECT_TRUE(prueba.Pedidos().empty());
}

TEST_F(Corrida, IncompleteRunFetchesWhatWasMissing)
{
    for (int n : {1, 2, 3})
        Publicar(n);
    prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(2)).toStdString() + "/foto2.jpg",
                                Falla::NoEncontrado);
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_002"), Catalogo::FaltanArchivos), "V");
    const QStringList antes = prueba.LineasCatalogo();

    prueba.servidor->QuitarFallas();
    prueba.servidor->BorrarPedidos();
    platform::FijarHoy(QDate(2024, 4, 1));
    vista.botones.clear();
    Bajar_Incompletos();
    EXPECT_EQ(NumerosPedidos(), std::vector<int>{});
    EXPECT_EQ(prueba.Pedidos(),
              std::vector<std::string>{(QLatin1Char('/') + Grupo(2)).toStdString() + "/foto2.jpg"});
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_002"), Catalogo::FaltanArchivos), "F");
    EXPECT_EQ(Principal(Catalogo::InicioDL), "01/04/2024");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "4"); // tesvo 2 counted again
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), Hoy());
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "");
    EXPECT_EQ(vista.botones, (QList<bool>{false, true}));
    EXPECT_EQ(vista.textos.last(), "Bajando tesvo 3 de 3");
    EXPECT_EQ(prueba.LineasCatalogo().size(), antes.size());
}

TEST_F(Corrida, IncompleteRunTriesTesvosWithoutASection)
{
    Grabar_Catalogo(prueba.archivos, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado,
                    QStringLiteral("2"));
    Grabar_Catalogo(prueba.archivos, QStringLiteral("Tesvo_001"), Catalogo::FaltanArchivos,
                    QStringLiteral("v"));
    Bajar_Incompletos();
    // Tesvo 1 reads "v", not "V": left alone; tesvo 2 has no section: tried under the first name only.
    EXPECT_EQ(NumerosPedidos(), std::vector<int>{2});
    EXPECT_EQ(prueba.Pedidos().size(), 3u);
}

TEST_F(Corrida, StopTakesEffectAfterTheCurrentTesvo)
{
    for (int n = 1; n <= 9; ++n)
        Publicar(n);
    vista.alTexto = [](const QString& texto) {
        if (texto.startsWith(QLatin1String("Bajando tesvo 3 ")))
            Cancelado = true;
    };
    vista.cerrar = false;
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(NumerosPedidos(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "3");
    EXPECT_EQ(vista.terminado, 1);
}

// The next page's names travel with the current page's pictures; a run told to stop while they travel
// ends after the current page and keeps nothing of the next one: not its page, not the folder made
// for it, not its count.
TEST_F(Corrida, StopDuringTheLastPicturesLeavesNothingOfThePageFetchedAhead)
{
    for (int n = 1; n <= 12; ++n)
        Publicar(n);
    // Tesvo 10's picture trickles out for about half a second; the run is told to stop meanwhile.
    prueba.servidor->PonerGoteo(1, std::chrono::milliseconds(150));
    prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(10)).toStdString() + "/foto10.jpg", Falla::Goteo);
    vista.alTexto = [](const QString& texto) {
        if (texto.startsWith(QLatin1String("Bajando tesvo 10 ")))
            QTimer::singleShot(150, [] { Cancelado = true; });
    };
    Bajar_Tesvos(ModoDescarga::Nuevos);
    const std::vector<int> pedidos = NumerosPedidos();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos.back(), 11) << "the next page was not fetched ahead";
    EXPECT_TRUE(QFile::exists(prueba.EnArchivos(Grupo(10) + QStringLiteral("/foto10.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(prueba.EnArchivos(Grupo(11))));
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "10");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "10");
    EXPECT_EQ(vista.fin, "10 tesvos nuevos");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_011"), Catalogo::Nombre), "");
}

TEST_F(Corrida, ClosingBoxEndsTheProgramAndDialledLineIsHungUp)
{
    Publicar(1);
    Conectado = false;
    prueba.internet.conectado = false;
    prueba.internet.marcarConecta = true;
    vista.cerrar = true;
    Bajar_Tesvos(ModoDescarga::Nuevos);
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 1);
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 1);
    EXPECT_FALSE(Marcado);
    EXPECT_EQ(vista.terminado, 1);
}

// The pictures of a page travel together; the files folder and the catalogue at the end are those of a
// run that fetches one file at a time, for each run type, against the sample site.
TEST(CorridaJunta, EndsAsTheOneFileAtATimeRun)
{
    PruebaDescargador prueba;
    Registro vista;
    struct Resultado
    {
        QStringList archivos;
        QStringList catalogo;
        std::map<QString, QByteArray> contenidos;
        int conexiones = 0; // connections the server accepted
    };
    auto correr = [&](int conexiones) {
        QDir(prueba.archivos).removeRecursively();
        QDir().mkpath(prueba.archivos);
        platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
        ajustes.conexiones = conexiones;
        platform::FijarAjustesDescarga(ajustes);
        platform::CerrarConexionesDescarga();
        const int antes = prueba.servidor->Conexiones();
        Bajar_Tesvos(ModoDescarga::Nuevos);
        Bajar_Tesvos(ModoDescarga::Todos);
        Resultado r;
        r.conexiones = prueba.servidor->Conexiones() - antes;
        r.archivos = ArchivosBajo(prueba.archivos);
        r.catalogo = prueba.LineasCatalogo();
        for (const QString& archivo : r.archivos)
            r.contenidos[archivo] = LeerArchivo(prueba.EnArchivos(archivo));
        return r;
    };
    const Resultado uno = correr(1);
    const Resultado juntos = correr(4);
    ASSERT_GT(uno.archivos.size(), 10);
    EXPECT_EQ(juntos.archivos, uno.archivos);
    EXPECT_EQ(juntos.catalogo, uno.catalogo);
    EXPECT_TRUE(juntos.contenidos == uno.contenidos);
    EXPECT_EQ(uno.conexiones, 1);
    EXPECT_GT(juntos.conexiones, 1);
    // The sections, written while the run goes on, stand in the order of the tesvos.
    QStringList secciones;
    for (const QString& linea : juntos.catalogo)
        if (linea.startsWith(QLatin1String("[Tesvo_")))
            secciones << linea;
    EXPECT_GT(secciones.size(), 10);
    EXPECT_TRUE(std::is_sorted(secciones.begin(), secciones.end())) << secciones.join(' ').toStdString();
}

TEST(GrupoDeTesvos, FoldersOfTen)
{
    EXPECT_EQ(Carpeta_Del_Grupo(1, false), "htmtesvo/indetes1-10");
    EXPECT_EQ(Carpeta_Del_Grupo(7, false), "htmtesvo/indetes1-10");
    EXPECT_EQ(Carpeta_Del_Grupo(10, false), "htmtesvo/indetes1-10");
    EXPECT_EQ(Carpeta_Del_Grupo(23, false), "htmtesvo/indetes21-30");
    EXPECT_EQ(Carpeta_Del_Grupo(999, true), "htmtesvo/indec991-1000");
}

} // namespace

// The downloader's start-up: the two switches, the run conditions on fixed days, and what the window
// looks like for each start.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "downloader/frmMain.h"
#include "platform/instances.h"
#include "platform/settings.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// How a start given by Main ends; each case names one.
enum class Fin
{
    Termina, // Main ends the program
    Espera,  // the window waits for the user
    Corrida  // a run starts
};

// One start-up case: the command line, the connection the fake internet reports, the values stored
// before Main, and what the start should look like afterwards.
struct CasoArranque
{
    const char* nombre;
    QString linea;
    bool conectado;
    // Written to the user-scope "DLArchivos" setting when not empty; "FALSE" is one of the cases
    // that keeps a hidden new run from starting.
    QString dlArchivos; // stored value; empty: absent
    QString exitoso;    // Ultimo_DL_Exitoso; empty: absent
    QString inutil;     // Ultimo_DL_Inutil
    Fin fin;
    // False for a hidden run as well as for a start that ends, since neither leaves a window.
    bool visible;
    QString titulo; // of a shown window; empty: the design caption
    // The SoloRevisar value Main should leave set.
    bool revisar;
    // The run fetches (every fetch fails here) and so ends without reaching the site: a shown window
    // stays open to say so.
    bool sinSitio = false;
};
// gtest prints this when a case fails, so failures show the case name rather than raw bytes.
void PrintTo(const CasoArranque& caso, std::ostream* os)
{
    *os << caso.nombre;
}

// Dates relative to the day the fixture fixes: two days ago, yesterday and tomorrow.
const QString kAntesDeAyer = QStringLiteral("13/03/2024");
const QString kAyer = QStringLiteral("14/03/2024");
const QString kManiana = QStringLiteral("16/03/2024"); // today is 15/03/2024
// Window titles expected for the new and the full run.
const QString kNuevos = QStringLiteral("Bajando Tesvos Nuevos");
const QString kTodos = QStringLiteral("Bajando todos los tesvos");

class Arranque : public ::testing::TestWithParam<CasoArranque>
{
protected:
    // An empty site, so a run that does start finds nothing to fetch.
    Arranque() : prueba(QString()) {}
    PruebaDescargador prueba;
};

TEST_P(Arranque, SwitchesAndDatesDecideTheStart)
{
    const CasoArranque& caso = GetParam();
    using platform::Ambito;
    platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                          prueba.archivos);
    // The trailing slash is given as a user would store it; Cargar_Sitio_Web drops it, as the
    // SitioWeb test shows.
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"),
                          SitioWeb + QLatin1Char('/'));
    if (!caso.dlArchivos.isEmpty())
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("DLArchivos"), caso.dlArchivos);
    if (!caso.exitoso.isEmpty())
        Grabar_Catalogo(prueba.archivos, Catalogo::Principal, Catalogo::Ultimo_DL_Exitoso, caso.exitoso);
    if (!caso.inutil.isEmpty())
        Grabar_Catalogo(prueba.archivos, Catalogo::Principal, Catalogo::Ultimo_DL_Inutil, caso.inutil);
    // Kept so that a start that ends can be shown to have left the catalogue byte for byte as it
    // was.
    const QByteArray catalogo = LeerArchivo(prueba.EnArchivos(QStringLiteral("Abisora.ini")));
    prueba.internet.conectado = caso.conectado;
    // With real fetches off, every fetch fails, so a started run never reaches the site.
    prueba.internet.descargasReales = false;
    // Cleared so that only Main can put the files folder back into Opciones.
    Opciones = RegistroOpciones{};

    // The windows before Main, so the frmMain it creates can be told apart from any older one.
    QList<QWidget*> antes = QApplication::topLevelWidgets();
    const bool sigue = Main(caso.linea);
    EXPECT_EQ(Opciones.DirectorioArchivos, prueba.archivos);
    if (caso.fin == Fin::Termina) {
        EXPECT_FALSE(sigue);
        // Lets any work Main queued run before the catalogue is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(LeerArchivo(prueba.EnArchivos(QStringLiteral("Abisora.ini"))), catalogo);
        return;
    }
    ASSERT_TRUE(sigue);
    frmMain* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<frmMain*>(w); v && !antes.contains(w))
            ventana = v;
    // Only a started run writes InicioDL, and it writes today's date.
    const QString inicioEsperado = caso.fin == Fin::Corrida ? QStringLiteral("15/03/2024") : QString();
    if (!caso.visible) {
        // A hidden run makes no window: it reports to a view of its own and ends the program.
        EXPECT_EQ(ventana, nullptr);
        // A hidden run installs a VistaOculta as the current view; no other view type passes this
        // check.
        auto* vista = dynamic_cast<VistaOculta*>(&Vista());
        ASSERT_NE(vista, nullptr);
        EXPECT_EQ(SoloRevisar, caso.revisar);
        // The run is queued rather than run inside Main: it is not finished until the events are
        // processed.
        EXPECT_FALSE(vista->Terminado());
        QCoreApplication::processEvents();
        EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::InicioDL), inicioEsperado);
        EXPECT_TRUE(vista->Terminado());
        return;
    }
    ASSERT_NE(ventana, nullptr);
    EXPECT_EQ(ventana->isVisible(), caso.visible);
    // The design caption carries the server's host, with a trailing space.
    EXPECT_EQ(ventana->windowTitle(),
              caso.titulo.isEmpty() ? QStringLiteral("Bajar Tesvos desde 127.0.0.1 ") : caso.titulo);
    EXPECT_EQ(SoloRevisar, caso.revisar);
    // The closing box is locked while a run goes on and free otherwise; it starts ticked in every
    // case.
    EXPECT_EQ(ventana->chkCerrar->isEnabled(), caso.fin != Fin::Corrida);
    EXPECT_TRUE(ventana->chkCerrar->isChecked());

    QCoreApplication::processEvents();
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::InicioDL), inicioEsperado);
    // A run that cannot reach the site stops without counting as finished, and its window stays
    // open.
    EXPECT_EQ(ventana->Terminado(), caso.fin == Fin::Corrida && !caso.sinSitio);
    if (caso.sinSitio) {
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_EQ(ventana->lblDL1->text(), QStringLiteral("Sin conexión con el sitio"));
    }
    if (caso.revisar) {
        // A review never dials, even though it starts.
        EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 0);
    }
}

// Fields in order: name, line, connected, DLArchivos, last success, last fruitless run, end,
// visible, title, review, and optionally sinSitio. A hidden new run waits two days after a
// fruitless run: 13/03 starts, 14/03 does not. Review and a configured full run start offline,
// with downloads off and a success dated tomorrow.
const CasoArranque kArranques[] = {
    {"NoSwitch", "", true, "", "", "", Fin::Espera, true, "", false},
    {"NewFirstIgnoresTheSecond", "/n /a", true, "", "", "", Fin::Espera, true, "", false},
    {"ConfigAloneEnds", "/c", true, "", "", "", Fin::Termina, false, "", false},
    {"HiddenAloneEnds", "/s", true, "", "", "", Fin::Termina, false, "", false},
    {"UnknownFirstEnds", "/x /n", true, "", "", "", Fin::Termina, false, "", false},
    {"UnknownSecondEnds", "/s /q", true, "", "", "", Fin::Termina, false, "", false},
    {"HiddenNewWithoutDates", "/s /n", true, "", "", "", Fin::Corrida, false, "", false},
    {"HiddenNewTwoDaysAfterAFruitlessRun", "/s /n", true, "TRUE", kAntesDeAyer, kAntesDeAyer, Fin::Corrida,
     false, "", false},
    {"UpperCaseSwitches", "  /S /N ", true, "", kAntesDeAyer, kAntesDeAyer, Fin::Corrida, false, "", false},
    {"HiddenNewOneDayAfterAFruitlessRun", "/s /n", true, "", kAntesDeAyer, kAyer, Fin::Termina, false, "",
     false},
    {"HiddenNewOffline", "/s /n", false, "", "", "", Fin::Termina, false, "", false},
    {"HiddenNewDownloadsOff", "/s /n", true, "FALSE", "", "", Fin::Termina, false, "", false},
    {"HiddenNewSuccessDatedTomorrow", "/s /n", true, "", kManiana, "", Fin::Termina, false, "", false},
    {"HiddenAllSuccessDatedTomorrow", "/s /t", true, "", kManiana, "", Fin::Termina, false, "", false},
    {"HiddenAllDayAfterAFruitlessRun", "/s /a", true, "", kAyer, kAyer, Fin::Corrida, false, "", false},
    {"HiddenIncomplete", "/s /i", true, "", "", "", Fin::Corrida, false, "", false},
    {"HiddenReviewOffline", "/s /r", false, "FALSE", kManiana, kAyer, Fin::Corrida, false, "", true},
    {"ConfigNewOneDayAfterAFruitlessRun", "/c /n", true, "", kAntesDeAyer, kAyer, Fin::Corrida, true, kNuevos,
     false, true},
    {"ConfigIncomplete", "/c /i", true, "", "", "", Fin::Corrida, true, "Bajando archivos faltantes", false},
    {"ConfigReview", "/c /r", true, "", "", "", Fin::Corrida, true, "Revisando archivos", true},
    {"ConfigAllOfflineWaivesTheConditions", "/c /a", false, "FALSE", kManiana, kAyer, Fin::Corrida, true,
     kTodos, false, true},
    {"ConfigExtraOffline", "/c /x", false, "", "", "", Fin::Espera, true, "", false},
    {"HiddenExtraEnds", "/s /x", true, "", "", "", Fin::Termina, false, "", false},
    {"NewWindowExtraOffline", "/n /x", false, "", "", "", Fin::Espera, true, "", false},
};
// gtest requires case names made of letters, digits and underscores, unique within the suite; the
// table's names are used as they stand.
INSTANTIATE_TEST_SUITE_P(Descargador, Arranque, ::testing::ValuesIn(kArranques),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(SitioWeb, SettingOfItsOwnWithADefault)
{
    // With nothing stored, the default site is used.
    Entorno entorno;
    Cargar_Sitio_Web();
    EXPECT_EQ(SitioWeb, kSitioWebPredeterminado);
    using platform::Ambito;
    platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("SitioWeb"),
                          QStringLiteral("https://maquina.example/"));
    Cargar_Sitio_Web();
    // The trailing slash is dropped from the stored value.
    EXPECT_EQ(SitioWeb, "https://maquina.example");
    EXPECT_EQ(Host_Sitio_Web(), "maquina.example");
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"),
                          QStringLiteral("usuario.example:8080"));
    Cargar_Sitio_Web();
    EXPECT_EQ(SitioWeb, "http://usuario.example:8080");
    EXPECT_EQ(Host_Sitio_Web(), "usuario.example");
}

// A copy asked by title to come forward restores and raises its windows; a title nobody holds finds
// nothing.
TEST(AlFrente, ARequestByTitleRestoresTheMinimisedWindow)
{
    // The skip message explains why only Linux runs this test.
    SOLO_LINUX("an offscreen window has no Windows window to restore; windows/test_guardia.cpp brings real "
               "ones forward");
    Entorno entorno;
    const QString titulo = QStringLiteral("DLTesvos prueba");
    // The title another copy asks for when it wants this one brought forward.
    platform::PonerTituloPrograma(titulo);
    QWidget ventana;
    ventana.showMinimized();
    ASSERT_TRUE(ventana.isMinimized());
    // The request waits for the copy's answer, which this thread gives: it is sent from another one.
    std::atomic<int> encontrada{-1};
    // TraerAlFrente blocks until the answer comes, and the answer is handled on this thread's
    // event loop, so the request runs on another thread while this one processes events for up to
    // 5 s.
    std::thread pedido([&] { encontrada = platform::TraerAlFrente(titulo) ? 1 : 0; });
    QElapsedTimer reloj;
    reloj.start();
    while (encontrada < 0 && reloj.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Joined before the checks, so encontrada holds the thread's final answer.
    pedido.join();
    EXPECT_EQ(encontrada, 1);
    EXPECT_FALSE(ventana.isMinimized());
    // A title nobody holds returns false.
    EXPECT_FALSE(platform::TraerAlFrente(titulo + QStringLiteral(" otro")));
    // Cleared so that later tests in the process hold no title.
    platform::PonerTituloPrograma(QString());
}

} // namespace

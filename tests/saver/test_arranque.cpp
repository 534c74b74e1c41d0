// The screen saver's entry: command lines against mode, title and preview window, and the
// single-instance guard between real processes.
#include "common/Entorno.h"
#include "common/ServidorX.h"
#include "platform/instances.h"
#include "platform/settings.h"
#include "saver/OpcionesDeLinea.h"
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

// One command line for Main and what it must leave behind: whether it returns true with a
// top-level window open, the value of Modo, the program title and VentanaPreview.
struct CasoLinea
{
    // Used as the gtest instance name by the generator below, so each must be unique and made only
    // of letters, digits and underscores.
    const char* nombre;
    QString linea;
    bool abreVentana;
    qint32 modo;
    QString titulo;
    // Expected VentanaPreview, the number read after /p, or 0 when the line has none.
    quintptr preview;
};

// gtest prints a failing parameter through this, so a case is shown by its name rather than as the
// raw bytes of a struct holding QStrings.
void PrintTo(const CasoLinea& caso, std::ostream* os)
{
    *os << caso.nombre;
}

// Each parameter gets a fresh Entorno, built before Main runs and destroyed after the checks.
class LineaDeComandos : public ::testing::TestWithParam<CasoLinea>
{
protected:
    Entorno entorno;
};

TEST_P(LineaDeComandos, DecidesModeTitleAndPreviewWindow)
{
    const CasoLinea& caso = GetParam();
    // Main's result says whether a window stays open, so a bare switch or an unknown one returns
    // false.
    EXPECT_EQ(Main(caso.linea), caso.abreVentana);
    EXPECT_EQ(Modo, caso.modo);
    // The title is "SCR: Abisora " plus the trimmed line, with " (Preview)" added for /p; e.g. "
    // /s  " gives "SCR: Abisora /s", and "" leaves the trailing blank.
    EXPECT_EQ(platform::TituloPrograma(), caso.titulo);
    EXPECT_EQ(VentanaPreview, caso.preview);
    // Windows must exist exactly when Main reported one: a preview whose parent is not found and a
    // rejected line leave none behind.
    const auto ventanas = QApplication::topLevelWidgets();
    if (caso.abreVentana)
        EXPECT_FALSE(ventanas.isEmpty());
    else
        EXPECT_TRUE(ventanas.isEmpty());
}

// Offscreen there is no window 4242, so a preview finds no parent and the program ends.
const CasoLinea kLineas[] = {
    {"ShowLower", "/s", true, 1, "SCR: Abisora /s", 0},
    {"ShowUpper", "/S", true, 1, "SCR: Abisora /S", 0},
    {"ShowWithNumber", "/s:123", true, 1, "SCR: Abisora /s:123", 0},
    {"ShowWithBlanksAround", "   /s  ", true, 1, "SCR: Abisora /s", 0},
    {"PreviewWithBlank", "/p 4242", false, 4, "SCR: Abisora /p 4242 (Preview)", 4242},
    {"PreviewUpperJoined", "/P1234", false, 4, "SCR: Abisora /P1234 (Preview)", 1234},
    {"PreviewWithoutNumber", "/p", false, 4, "SCR: Abisora /p (Preview)", 0},
    {"EmptyConfigures", "", true, 0, "SCR: Abisora ", 0},
    {"ConfigureLower", "/c", true, 0, "SCR: Abisora /c", 0},
    {"ConfigureWithNumber", "/C:5678", true, 0, "SCR: Abisora /C:5678", 0},
    {"UnknownSwitch", "/a", false, 0, "SCR: Abisora /a", 0},
    {"DashIsNotASwitch", "-s", false, 0, "SCR: Abisora -s", 0},
    {"BareLetter", "s", false, 0, "SCR: Abisora s", 0},
};

// Instances are named after the case, e.g.
// Arranque/LineaDeComandos.DecidesModeTitleAndPreviewWindow/ShowLower.
INSTANTIATE_TEST_SUITE_P(Arranque, LineaDeComandos, ::testing::ValuesIn(kLineas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Arranque, NumberAtTheEndOfTheCommandLine)
{
    // Only the last number counts ("/p 12 34" gives 34), decimals round half to even (12.5 gives
    // 12, 13.5 gives 14), exponents are read (1e3 gives 1000), and too big a value stops at
    // 2147483647.
    const std::pair<QString, qint32> casos[] = {
        {"/p 1234", 1234},
        {"/p:1234", 1234},
        {"/P1234", 1234},
        {"/p", 0},
        {"  /p 77  ", 77},
        {"/p -5", -5},
        {"/p 12.5", 12},
        {"/p 13.5", 14},
        {"/p 1e3", 1000},
        {"/p 12 34", 34},
        {"/p 99999999999", 2147483647},
        {"", 0},
    };
    // The line is streamed so a failing row names itself.
    for (const auto& [linea, numero] : casos)
        EXPECT_EQ(Leer_Numero_Final(linea), numero) << linea.toStdString();
}

TEST(Arranque, HostWindowOfTheScreenSaverDaemon)
{
    // Unset first so -window-id on the line is the only source for the first three checks.
    qunsetenv("XSCREENSAVER_WINDOW");
    EXPECT_EQ(Ventana_De_XScreensaver("/s -window-id 0x3a00007"), 0x3a00007u);
    EXPECT_EQ(Ventana_De_XScreensaver("/s -window-id 4242"), 4242u);
    EXPECT_EQ(Ventana_De_XScreensaver("/s"), 0u);
    // With no -window-id on the line, the variable is read instead, in hex with 0x; text that is
    // no number gives 0.
    qputenv("XSCREENSAVER_WINDOW", "0x1e00003");
    EXPECT_EQ(Ventana_De_XScreensaver("/s"), 0x1e00003u);
    qputenv("XSCREENSAVER_WINDOW", "basura");
    EXPECT_EQ(Ventana_De_XScreensaver("/s"), 0u);
    // Cleared so no later test in this process inherits the variable.
    qunsetenv("XSCREENSAVER_WINDOW");
}

TEST(Arranque, SettingsOnTheCommandLine)
{
    struct Caso
    {
        const char* linea;
        // An empty optional means the option was absent or rejected, so the stored setting stays.
        std::optional<int> velocidad, letra, fondo, orden;
        std::optional<bool> sonido;
    };
    // One dash or two both work; too high a value is clamped rather than dropped (velocidad 99
    // gives 25, letra 30 gives 20), while bare words and three dashes are ignored.
    const Caso casos[] = {
        {"--root -velocidad 20 --letra 8 -fondo 5 --orden 2 -sin-sonido", 20, 8, 5, 2, false},
        {"-velocidad 99 -letra 30 -sonido", 25, 20, {}, {}, true},
        // The sliders' left end, out-of-range choices, words that are not numbers: the stored ones stay.
        {"-velocidad 0 -letra 4 -fondo 4 -orden 3", {}, {}, {}, {}, {}},
        {"-velocidad rapida -letra $(touch x) -fondo", {}, {}, {}, {}, {}},
        {"-window-id 0x3a00007 velocidad 5 ---letra 9", {}, {}, {}, {}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.linea);
        const OpcionesDeLinea o = Leer_Opciones_De_Linea(QString::fromUtf8(caso.linea));
        // Each field is turned into std::optional<int> so EXPECT_EQ compares like types with the
        // case.
        EXPECT_EQ(o.VelocMov ? std::optional<int>(*o.VelocMov) : std::nullopt, caso.velocidad);
        EXPECT_EQ(o.SizeLetra ? std::optional<int>(*o.SizeLetra) : std::nullopt, caso.letra);
        EXPECT_EQ(o.Fondo ? std::optional<int>(*o.Fondo) : std::nullopt, caso.fondo);
        EXPECT_EQ(o.OrdenRotacion ? std::optional<int>(*o.OrdenRotacion) : std::nullopt, caso.orden);
        EXPECT_EQ(o.HabilitarSonidos, caso.sonido);
    }
}

// A show started with settings on its command line uses them, and when it ends it writes back the
// stored ones (which the options dialog owns) with only the tesvo it reached changed.
TEST(Arranque, CommandLineSettingsChangeOneShowAndNeverTheStoredSettings)
{
    Entorno entorno;
    // Every stored value differs from the one on the command line below, so a leak into the store
    // would show.
    Grabar_Registros(Ambito::Usuario, kClaveAbisora,
                     {{QStringLiteral("VelocMov"), QStringLiteral("5")},
                      {QStringLiteral("SizeLetra"), QStringLiteral("14")},
                      {QStringLiteral("Fondo"), QStringLiteral("3")},
                      {QStringLiteral("OrdenRotacion"), QStringLiteral("2")},
                      {QStringLiteral("HabilitarSonidos"), QStringLiteral("TRUE")}});
    ASSERT_TRUE(Main(QStringLiteral("/s --root --velocidad 20 --letra 8 --fondo 1 --orden 0 --sin-sonido")));
    EXPECT_EQ(Opciones.VelocMov, 20);
    EXPECT_EQ(Opciones.SizeLetra, 8);
    EXPECT_EQ(Opciones.Fondo, 1);
    EXPECT_EQ(Opciones.OrdenRotacion, 0);
    EXPECT_FALSE(Opciones.HabilitarSonidos);
    // Unloading the show closes its other windows, so it is found before any closes.
    QPointer<frmSSaver> show;
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (auto* esta = qobject_cast<frmSSaver*>(ventana))
            show = esta;
    }
    ASSERT_TRUE(show);
    // Descargar ends the show; delivering DeferredDelete events runs the pending deleteLater calls
    // so its windows are gone before the file is read.
    show->Descargar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The TesvoActual key proves the show wrote its settings; without it the reload below would
    // pass against an untouched store.
    ASSERT_TRUE(
        LeerArchivo(platform::UbicacionClave(Ambito::Usuario, kClaveAbisora)).contains("TesvoActual="))
        << "the show did not write its settings";
    // Back to defaults, so every value checked next comes from the store alone.
    Opciones = RegistroOpciones{};
    Cargar_Opciones();
    EXPECT_EQ(Opciones.VelocMov, 5);
    EXPECT_EQ(Opciones.SizeLetra, 14);
    EXPECT_EQ(Opciones.Fondo, 3);
    EXPECT_EQ(Opciones.OrdenRotacion, 2);
    EXPECT_TRUE(Opciones.HabilitarSonidos);
    // Clears the command-line settings so later tests start without them.
    Fijar_Opciones_De_Linea({});
}

// --- Between real processes, on a private X server ---

class Guardia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These tests need real processes on a private display, so they are skipped without Xvfb.
        if (!x.Listo())
            GTEST_SKIP() << "Xvfb is not available";
    }

    QProcess* Iniciar(const QStringList& argumentos) { return x.Abisora(argumentos, entorno); }

    // Waits until a copy answers under the given title.
    void EsperarTitulo(const QString& titulo)
    {
        if (!ServidorX::Esperar([&] { return platform::TraerAlFrente(titulo); }))
            ADD_FAILURE() << "no copy answered to \"" << titulo.toStdString() << "\"";
    }

    // The number of a window that another program (xev) shows on the display.
    quintptr VentanaAjena()
    {
        // xev shows a window owned by another program, whose number can serve as a preview's
        // parent.
        QProcess* xev = x.Iniciar(QStringLiteral("xev"),
                                  {QStringLiteral("-name"), QStringLiteral("ajena"),
                                   QStringLiteral("-geometry"), QStringLiteral("200x150+10+10")},
                                  entorno);
        Q_UNUSED(xev);
        // first is the window number; 0 means it never appeared, which the caller asserts against.
        return x.EsperarVentana(QStringLiteral("ajena")).first;
    }

    Entorno entorno;
    // One 1024x768 screen on the private X server.
    ServidorX x{{QSize(1024, 768)}};
};

TEST_F(Guardia, SecondShowBringsTheFirstForwardAndEnds)
{
    QProcess* primera = Iniciar({QStringLiteral("/s")});
    EsperarTitulo(QStringLiteral("SCR: Abisora /s"));
    QProcess* segunda = Iniciar({QStringLiteral("/s")});
    // The second show must end by itself within five seconds with code 0, while the first keeps
    // running.
    ASSERT_TRUE(segunda->waitForFinished(5000)) << "the second copy did not end";
    EXPECT_EQ(segunda->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda->exitCode(), 0);
    EXPECT_EQ(primera->state(), QProcess::Running);
}

TEST_F(Guardia, PreviewAndConfigurationBesideAShowAreNotStopped)
{
    Iniciar({QStringLiteral("/s")});
    EsperarTitulo(QStringLiteral("SCR: Abisora /s"));
    const quintptr ajena = VentanaAjena();
    ASSERT_NE(ajena, 0u);
    QProcess* preview = Iniciar({QStringLiteral("/p"), QString::number(ajena)});
    // The preview ran the guard, found no copy with its title and kept the guard's title.
    EsperarTitulo(QStringLiteral("unwanted instance (Preview)"));
    // A /c line and an empty line both configure, each under its own title, so both are waited for
    // by title.
    QProcess* configuracion = Iniciar({QStringLiteral("/c")});
    EsperarTitulo(QStringLiteral("SCR: Abisora /c"));
    QProcess* vacia = Iniciar({});
    EsperarTitulo(QStringLiteral("SCR: Abisora "));
    // None of the three was ended by the guard while the show ran.
    EXPECT_EQ(preview->state(), QProcess::Running);
    EXPECT_EQ(configuracion->state(), QProcess::Running);
    EXPECT_EQ(vacia->state(), QProcess::Running);
}

} // namespace

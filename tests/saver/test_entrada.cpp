// The saver window's input rules and its unload: what ends the show, what pauses it or pages through
// the tesvos, what the preview ignores, and the settings written when the window goes.
#include "Ventana.h"

#include "shared/Opciones.h"

#include <QTest>

#include <ostream>
#include <vector>

namespace {

// A fixture whose windows are shown, so real key and mouse events sent by QTest reach them.
class Entrada : public ConVentana
{
protected:
    // Loads at 1024 x 768 in the given mode, then shows and activates the window so that Abierta
    // can see it visible and it can take the events.
    frmSSaver* Mostrar(qint32 modo)
    {
        frmSSaver* v = Cargar(modo, 1024, 768);
        v->show();
        v->activateWindow();
        return v;
    }
    // Open means the window still exists (ventana reads null once deleted), has not unloaded and
    // is still visible; ending the show must break at least one of these.
    bool Abierta() const { return ventana && !ventana->Descargada() && ventana->isVisible(); }
};

TEST_F(Entrada, FirstMouseMoveOnlyRecordsTheNextOneEndsTheShow)
{
    // The first move only records where the pointer is; a second move to the same pixel is no
    // move, and one pixel away, which is 15 twips, ends the show.
    Mostrar(1);
    QTest::mouseMove(ventana, QPoint(500, 400));
    ASSERT_TRUE(Abierta());
    QTest::mouseMove(ventana, QPoint(500, 400));
    ASSERT_TRUE(Abierta()) << "a mouse that stands still keeps the show running";
    QTest::mouseMove(ventana, QPoint(501, 400));
    EXPECT_FALSE(Abierta());
}

// Moves given in twips, in order; whether the window is still open after the last one.
struct CasoRaton
{
    const char* nombre;
    // Handed straight to Form_MouseMove, without going through the window's own mouse events.
    std::vector<std::pair<double, double>> movimientos;
    bool abierta;
};

void PrintTo(const CasoRaton& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Raton : public Entrada, public ::testing::WithParamInterface<CasoRaton>
{
};

TEST_P(Raton, MovesOfFiveTwipsOrMoreEndTheShow)
{
    // No window is shown here: the twips go to Form_MouseMove directly, and Descargada tells
    // whether the show ended.
    frmSSaver* v = Cargar(1, 1024, 768);
    for (const auto& [x, y] : GetParam().movimientos)
        v->Form_MouseMove(x, y);
    EXPECT_EQ(!v->Descargada(), GetParam().abierta);
}

// Each move is measured from the one before: three steps of 4 twips reach 12 without ending, while
// 5 along either axis ends. A first position of 0, 0 counts as nothing recorded, so 900, 900 after
// it only records. 40000 lies past 32767, the 16-bit signed limit, yet a 15-twip step from it
// still ends the show.
const CasoRaton kMovimientos[] = {
    {"FirstMoveOnlyRecords", {{3000, 2000}}, true},
    {"SecondMoveOfFiveTwipsEnds", {{3000, 2000}, {3005, 2000}}, false},
    {"VerticalMoveOfFiveTwipsEnds", {{3000, 2000}, {3000, 1995}}, false},
    {"MovesUnderFiveTwipsCreepAlong", {{3000, 2000}, {3004, 2000}, {3008, 2004}, {3012, 2008}}, true},
    {"PositionZeroCountsAsNotRecorded", {{0, 0}, {900, 900}}, true},
    {"WideScreenTwipsBeyondSixteenBits", {{40000, 2000}, {40015, 2000}}, false},
};

INSTANTIATE_TEST_SUITE_P(Twips, Raton, ::testing::ValuesIn(kMovimientos),
                         [](const auto& info) { return info.param.nombre; });

TEST_F(Entrada, AnyOtherKeyClickOrButtonEndsTheShow)
{
    // Each way of ending gets a freshly shown window, deleted before the next pass so that Mostrar
    // starts over; even Shift on its own ends the show.
    for (const auto& terminar : std::vector<std::function<void(QWidget*)>>{
             [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); },
             [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); },
             [](QWidget* w) { QTest::keyClick(w, Qt::Key_Shift); },
             [](QWidget* w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(10, 10)); },
             [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton, {}, QPoint(10, 10)); },
             [](QWidget* w) { QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(10, 10)); }}) {
        Mostrar(1);
        terminar(ventana);
        EXPECT_FALSE(Abierta());
        delete ventana.data();
    }
}

TEST_F(Entrada, PreviewAndHostWindowIgnoreInput)
{
    for (bool anfitriona : {false, true}) {
        // The preview is mode 4; the host-window case is the full mode 1 with VentanaAnfitriona
        // set after the load, so the window checks it when the input arrives.
        frmSSaver* v = Mostrar(anfitriona ? 1 : 4);
        if (anfitriona)
            VentanaAnfitriona = 0x1234;
        QTest::keyClick(v, Qt::Key_A);
        QTest::mouseMove(v, QPoint(100, 100));
        QTest::mouseMove(v, QPoint(300, 300));
        QTest::mouseClick(v, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseDClick(v, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(Abierta()) << (anfitriona ? "host window" : "preview");
        delete ventana.data();
        // Reset so that the next pass and later tests see no host window.
        VentanaAnfitriona = 0;
    }
}

TEST_F(Entrada, HoldingSpacePausesTheMotionWithoutEndingTheShow)
{
    frmSSaver* v = Mostrar(1);
    // ssTimer does not start on its own after the load, so it is started here to show that the
    // pause stops it.
    v->ssTimer->start();
    QTest::keyPress(v, Qt::Key_Space);
    ASSERT_TRUE(Abierta());
    EXPECT_FALSE(v->ssTimer->isActive());
    // A held key repeats: the system sends repeated presses with releases marked as repeats.
    for (int i = 0; i < 3; ++i) {
        // The last argument marks these events as auto-repeats, which must neither restart the
        // timer nor end the show.
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(v, &suelta);
        QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(v, &pulsa);
        ASSERT_TRUE(Abierta());
        EXPECT_FALSE(v->ssTimer->isActive()) << "repeat " << i;
    }
    // Only the real release restarts the motion.
    QTest::keyRelease(v, Qt::Key_Space);
    EXPECT_TRUE(v->ssTimer->isActive());
    EXPECT_TRUE(Abierta());
}

TEST_F(Entrada, PageKeysAskTheShowCycleAndDoNotEndTheShow)
{
    frmSSaver* v = Mostrar(1);
    std::vector<int> pasos;
    // Paginar receives +1 for Page Down and -1 for Page Up; while it is null, the keys are still
    // taken and the show goes on.
    v->Paginar = [&](int paso) { pasos.push_back(paso); };
    QTest::keyClick(v, Qt::Key_PageDown);
    QTest::keyClick(v, Qt::Key_PageUp);
    QTest::keyClick(v, Qt::Key_PageDown);
    EXPECT_EQ(pasos, (std::vector<int>{+1, -1, +1}));
    EXPECT_TRUE(Abierta());
    // Until the show cycle is plugged in, the keys do nothing.
    v->Paginar = nullptr;
    QTest::keyClick(v, Qt::Key_PageDown);
    EXPECT_TRUE(Abierta());
}

TEST_F(Entrada, ApplicationKeyShowsTheCreditsInEveryMode)
{
    // Mode 1 is the full show and 4 the preview; the credits key works in both.
    for (qint32 modo : {1, 4}) {
        frmSSaver* v = Mostrar(modo);
        const QString nota = v->lblNotaAlPie->Caption();
        QTest::keyClick(v, Qt::Key_Menu);
        ASSERT_TRUE(Abierta());
        EXPECT_NE(v->lblNotaAlPie->Caption(), nota);
        EXPECT_TRUE(v->lblNotaAlPie->Caption().contains(kCorreoKVT));
        EXPECT_EQ(v->lblNotaAlPie->Tag, nota) << "the default footnote stays in the tag";
        delete ventana.data();
    }
}

TEST_F(Entrada, KeyUpConsumesTheShowKeysOnly)
{
    frmSSaver* v = Cargar(1, 1024, 768);
    // Form_KeyUp takes the key code by reference and clears it to 0 for Space, Page Up, Page Down
    // and the application key; the copy c keeps codigo intact for the failure message.
    for (int codigo : {int(vbKeySpace), int(vbKeyPageUp), int(vbKeyPageDown), int(vbKeyApps)}) {
        int c = codigo;
        v->Form_KeyUp(c);
        EXPECT_EQ(c, 0) << codigo;
    }
    // Any other key, such as 'A', is left as it was.
    int letra = 'A';
    v->Form_KeyUp(letra);
    EXPECT_EQ(letra, 'A');
}

// Entries 0 and U are always 0; here tesvos 1, 2 and 4 are catalogued.
struct CasoVecino
{
    const char* nombre;
    // Indexed by tesvo number: a nonzero entry means that tesvo is catalogued.
    QList<qint16> posiciones;
    qint16 actual;
    int paso;
    qint16 esperado;
};

void PrintTo(const CasoVecino& caso, std::ostream* os)
{
    *os << caso.nombre;
}

// Tesvo_Vecino is a free function, so these cases need no window.
class Vecino : public ::testing::TestWithParam<CasoVecino>
{
};

TEST_P(Vecino, PagingSkipsMissingTesvosAndWraps)
{
    const CasoVecino& c = GetParam();
    EXPECT_EQ(Tesvo_Vecino(c.posiciones, c.actual, c.paso), c.esperado);
}

// Going down from 2, entry 3 is 0 and is skipped, giving 4; from 4 the step wraps to 1, and going
// up from 1 it wraps to 4. A current value of 0 or 9 is not catalogued, and the step lands on the
// last or the first catalogued tesvo. With no nonzero entry, or an empty list, the answer is 0.
const CasoVecino kVecinos[] = {
    {"DownToNext", {0, 1, 2, 0, 3, 0}, 1, +1, 2},
    {"DownSkipsMissing", {0, 1, 2, 0, 3, 0}, 2, +1, 4},
    {"DownFromLastGoesToFirst", {0, 1, 2, 0, 3, 0}, 4, +1, 1},
    {"UpFromFirstGoesToLast", {0, 1, 2, 0, 3, 0}, 1, -1, 4},
    {"UpSkipsMissing", {0, 1, 2, 0, 3, 0}, 4, -1, 2},
    {"UpFromNothingShownGoesToLast", {0, 1, 2, 0, 3, 0}, 0, -1, 4},
    {"NumberBeyondTheCatalogueWraps", {0, 1, 2, 0, 3, 0}, 9, +1, 1},
    {"OnlyOneTesvo", {0, 0, 1, 0}, 2, +1, 2},
    {"NoTesvoAtAll", {0, 0}, 0, +1, 0},
    {"CatalogueNotLoaded", {}, 3, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Teclas, Vecino, ::testing::ValuesIn(kVecinos),
                         [](const auto& info) { return info.param.nombre; });

class Descarga : public ConVentana
{
};

TEST_F(Descarga, UnloadWritesTheDisplaySettingsToTheUserScopeInEveryMode)
{
    for (qint32 modo : {1, 4}) {
        // Each mode loads with TesvoActual stored as 0 and then sets it in memory to 41 or 44, so
        // the value written proves that Descargar saves the current setting, not the loaded one.
        frmSSaver* v = Cargar(modo, modo == 1 ? 1024 : 152, modo == 1 ? 768 : 112,
                              {{"VelocMov", "15"}, {"TesvoActual", "0"}});
        Opciones.TesvoActual = static_cast<qint16>(40 + modo);
        int detenciones = 0;
        v->Detener_Sonido = [&] { ++detenciones; };
        v->Descargar();
        EXPECT_EQ(Ajuste("TesvoActual"), QString::number(40 + modo)) << "mode " << modo;
        EXPECT_EQ(Ajuste("VelocMov"), "15");
        EXPECT_EQ(Ajuste("Fondo"), "0");
        EXPECT_FALSE(frmFotos::Cargado()) << "the picture form is unloaded";
        EXPECT_EQ(detenciones, modo == 1 ? 1 : 0) << "no sound plays in the preview";
        // The window goes through a deferred delete, so posted deletions are run before checking
        // that ventana has become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ventana.isNull()) << "the window is gone";
    }
}

TEST_F(Descarga, CloseFromOutsideUnloadsTooAndOnlyOnce)
{
    // Closing the shown window must run the same unload as Descargar: the background buffer is
    // freed and the settings are written. A second close must not stop the sound again.
    frmSSaver* v = Cargar(1, 1024, 768);
    v->show();
    int detenciones = 0;
    v->Detener_Sonido = [&] { ++detenciones; };
    EXPECT_TRUE(v->close());
    EXPECT_FALSE(v->BufferFondo.Existe());
    EXPECT_EQ(Ajuste("TesvoActual"), "0");
    v->close();
    EXPECT_EQ(detenciones, 1);
}

} // namespace

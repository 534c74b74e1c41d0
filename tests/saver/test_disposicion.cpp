// The saver window's layout: the design for 1024 x 768 scaled to the screen, with its rounding rules.
// The expected values were worked out by hand from the scaling rules, in exact arithmetic.
#include "Ventana.h"

#include "platform/windowing.h"
#include "shared/Opciones.h"

#include <ostream>
#include <vector>

namespace {

// One element's expected box, compared with the Left, Top, Width and Height its Medidas carries,
// all in twips.
struct Caja
{
    const char* elemento;
    double left, top, width, height;
};

// The point size an element's font must have once the window has loaded.
struct Letra
{
    const char* elemento;
    double puntos;
};

// One screen size with the values the load must derive from it; its name also names the test
// instance.
struct CasoDisposicion
{
    const char* nombre;
    int ancho, alto;
    // The text area in pixels, with Right inclusive: at 1024 x 768 the title must span 964 - 360 +
    // 1 = 605 pixels, which is its 9075 twips divided by 15.
    platform::Rectangulo area;
    // Photo sizes in twips: each design size is scaled along its own axis and rounded down, so
    // 4965 x 1280 / 1024 = 6206.25 gives 6206 while 4965 x 1024 / 768 = 6620 exactly.
    qint16 anchoFoto1, altoFoto1, anchoFoto2, altoFoto2;
    double letraTexto;
    std::vector<Caja> cajas;
    std::vector<Letra> letras;
    // The two bar lines: x1, y, x2 in twips, and the width in pixels.
    double linea1[3], linea2[3];
    // Width of both bar lines in pixels: 2 on the two full screens, 1 in the preview.
    int grosor;
};

void PrintTo(const CasoDisposicion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

// Positions scale the same way: imgFoto1's left of 120 twips becomes 120 x 1.25 = 150 at 1280
// pixels and 120 x 152 / 1024 = 17.8, so 17, in the preview; its top of 840 becomes 840 x 112 /
// 768 = 122.5, so 122.
const CasoDisposicion kCasos[] = {
    {"Screen1024x768",
     1024,
     768,
     {360, 120, 964, 708},
     4965,
     4965,
     3375,
     3375,
     14,
     {{"imgFoto1", 120, 840, 4965, 4965},
      {"imgFoto2", 120, 6000, 3375, 3375},
      {"imgBarratanque1izq", 120, 120, 255, 660},
      {"imgBarraTanque1der", 14550, 120, 705, 630},
      {"imgBarraTanque2izq", 240, 10215, 255, 660},
      {"imgBarraTanque2der", 14430, 10215, 705, 630},
      {"lblTitulo", 5160, 840, 9075, 915},
      {"lblTesvos", 240, 120, 3885, 555},
      {"lblFulvoQue", 4440, 360, 2415, 405},
      {"lblKVT2", 10095, 360, 4335, 255},
      {"lblKVT1", 10635, 120, 3255, 285},
      {"imgLogoKVT", 9240, 0, 735, 735},
      {"lblNroTesvo", 12780, 10905, 2655, 278},
      {"lblNotaAlPie", 480, 10905, 12240, 555},
      {"Label1", 5400, 6600, 4215, 375}},
     {{"lblTitulo", 19},
      {"lblTesvos", 19},
      {"lblFulvoQue", 10},
      {"lblKVT1", 10},
      {"lblKVT2", 10},
      {"lblNotaAlPie", 10},
      {"lblNroTesvo", 11}},
     {374, 735, 14555},
     {494, 10830, 14435},
     2},
    {"Screen1280x1024",
     1280,
     1024,
     {450, 160, 1205, 944},
     6206,
     6620,
     4218,
     4500,
     17,
     {{"imgFoto1", 150, 1120, 6206, 6620},
      {"imgFoto2", 150, 8000, 4218, 4500},
      {"imgBarratanque1izq", 150, 160, 318, 880},
      {"imgBarraTanque1der", 18184, 160, 881, 840},
      {"imgBarraTanque2izq", 300, 13615, 318, 880},
      {"imgBarraTanque2der", 18034, 13615, 881, 840},
      {"lblTitulo", 6450, 1120, 11340, 1220},
      {"lblTesvos", 300, 160, 4856, 740},
      {"lblFulvoQue", 5550, 480, 3018, 540},
      {"lblKVT2", 12616, 480, 5418, 340},
      {"lblKVT1", 13291, 160, 4068, 380},
      {"imgLogoKVT", 11548, 0, 918, 980},
      {"lblNroTesvo", 15972, 14535, 3318, 372},
      {"lblNotaAlPie", 600, 14535, 15297, 745}},
     {{"lblTitulo", 24}, {"lblTesvos", 24}, {"lblKVT2", 12}, {"lblNotaAlPie", 12}, {"lblNroTesvo", 13}},
     {467, 980, 18189},
     {617, 14435, 18039},
     2},
    // A preview window: sizes under one twip become 1, the unrounded footnote keeps its fractions.
    {"Preview152x112",
     152,
     112,
     {53, 17, 143, 103},
     736,
     724,
     500,
     492,
     2,
     {{"imgFoto1", 17, 122, 736, 724},
      {"imgBarratanque1izq", 17, 17, 37, 96},
      {"imgBarraTanque1der", 2174, 17, 104, 91},
      {"imgBarraTanque2izq", 35, 1503, 37, 96},
      {"imgBarraTanque2der", 2156, 1503, 104, 91},
      {"lblTitulo", 765, 122, 1365, 133},
      {"lblFulvoQue", 659, 52, 358, 59},
      {"lblKVT2", 1513, 52, 643, 37},
      {"lblKVT1", 1593, 17, 483, 41},
      {"imgLogoKVT", 1386, 0, 109, 107},
      {"lblNroTesvo", 1910, 1602.75, 394, 34},
      {"lblNotaAlPie", 71, 1602.75, 1830.09375, 68}},
     {{"lblTitulo", 2}, {"lblTesvos", 2}, {"lblFulvoQue", 1}, {"lblNotaAlPie", 1}, {"lblNroTesvo", 1}},
     {53, 107, 2179},
     {71, 1593, 2161},
     1},
};

// Runs the test once per row of kCasos, each time on a window loaded through ConVentana's Cargar.
class Disposicion : public ConVentana, public ::testing::WithParamInterface<CasoDisposicion>
{
};

TEST_P(Disposicion, ScaledValuesFollowTheRoundingRules)
{
    const CasoDisposicion& caso = GetParam();
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips; on any other density every twip value
    // in the table would differ, so the test stops at once rather than report each of them.
    ASSERT_EQ(platform::TwipsPorPixelX(), 15.0) << "the expected values are for 96 dots per inch";
    // Mode 1 is the full-screen show; the input tests use 4 for the preview.
    frmSSaver* v = Cargar(1, caso.ancho, caso.alto);

    EXPECT_EQ(AreaTexto.Left, caso.area.Left);
    EXPECT_EQ(AreaTexto.Top, caso.area.Top);
    EXPECT_EQ(AreaTexto.Right, caso.area.Right);
    EXPECT_EQ(AreaTexto.Bottom, caso.area.Bottom);
    EXPECT_EQ(AnchoFoto1, caso.anchoFoto1);
    EXPECT_EQ(AltoFoto1, caso.altoFoto1);
    EXPECT_EQ(AnchoFoto2, caso.anchoFoto2);
    EXPECT_EQ(AltoFoto2, caso.altoFoto2);
    EXPECT_EQ(v->FuenteTexto().pointSizeF(), caso.letraTexto);
    // Whatever the screen size, the load picks the same background file.
    EXPECT_EQ(FondoCargado, "gotasc.jpg");

    for (const Caja& c : caso.cajas) {
        // Each element is looked up by object name and must also be a Medidas; a missing one ends
        // this case at once through ASSERT_NE, naming the element.
        auto* medidas = dynamic_cast<Medidas*>(v->findChild<QWidget*>(QString::fromLatin1(c.elemento)));
        ASSERT_NE(medidas, nullptr) << c.elemento;
        // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so unrounded values such as
        // the preview footnote's 1830.09375 still match.
        EXPECT_DOUBLE_EQ(medidas->Left, c.left) << c.elemento;
        EXPECT_DOUBLE_EQ(medidas->Top, c.top) << c.elemento;
        EXPECT_DOUBLE_EQ(medidas->Width, c.width) << c.elemento;
        EXPECT_DOUBLE_EQ(medidas->Height, c.height) << c.elemento;
    }
    for (const Letra& l : caso.letras)
        EXPECT_EQ(v->findChild<QWidget*>(QString::fromLatin1(l.elemento))->font().pointSizeF(), l.puntos)
            << l.elemento;

    // Both bar lines must be horizontal, so Y2 is checked against the same expected y as Y1.
    const Linea* lineas[] = {v->lnBarraTanque1centro, v->lnBarraTanque2centro};
    const double* esperadas[] = {caso.linea1, caso.linea2};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lineas[i]->X1, esperadas[i][0]) << "line " << i + 1;
        EXPECT_EQ(lineas[i]->Y1, esperadas[i][1]) << "line " << i + 1;
        EXPECT_EQ(lineas[i]->Y2, esperadas[i][1]) << "line " << i + 1;
        EXPECT_EQ(lineas[i]->X2, esperadas[i][2]) << "line " << i + 1;
        EXPECT_EQ(lineas[i]->BorderWidth, caso.grosor) << "line " << i + 1;
    }
}

// Instance names come from nombre, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Pantallas, Disposicion, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return info.param.nombre; });

class Ventana1024 : public ConVentana
{
};

// The pixels that the twips come to: the right ends sit one pixel nearer the right edge than the left
// ends from the left edge, and the title is as wide as the text area.
TEST_F(Ventana1024, ElementsLandOnTheirPixels)
{
    // Twips become pixels by dividing by 15: the left bar's 120 twips land on pixel 8, while the
    // right bar's 14550 + 705 = 15255 twips end at pixel 1017, seven short of 1024.
    frmSSaver* v = Cargar(1, 1024, 768);
    const QRect izq1 = v->imgBarratanque1izq->geometry(), der1 = v->imgBarraTanque1der->geometry();
    EXPECT_EQ(izq1.left(), 8);
    EXPECT_EQ(1024 - (der1.left() + der1.width()), 7);
    const QRect izq2 = v->imgBarraTanque2izq->geometry(), der2 = v->imgBarraTanque2der->geometry();
    // For the second pair of bars, the left one starts at 240 / 15 = 16 and the right one ends at
    // (14430 + 705) / 15 = 1009, so 1024 - 1009 = 15 = 16 - 1.
    EXPECT_EQ(1024 - (der2.left() + der2.width()), izq2.left() - 1);
    EXPECT_EQ(v->lblTitulo->width(), AreaTexto.Right - AreaTexto.Left + 1);
    // 120, 840 and 4965 twips, each divided by 15.
    EXPECT_EQ(v->imgFoto1->geometry(), QRect(8, 56, 331, 331));
    // 480, 10905, 12240 and 555 twips divided by 15 give 32, 727, 816 and 37.
    EXPECT_EQ(v->lblNotaAlPie->geometry(), QRect(32, 727, 816, 37));
}

TEST_F(Ventana1024, LoadShowsTheStockPhotoTheNoticeAndTheDefaultFootnote)
{
    frmSSaver* v = Cargar(1, 1024, 768);
    EXPECT_FALSE(v->imgFoto1->isHidden());
    // The photo and the logo must equal the pictures held by frmFotos::Instancia().
    EXPECT_EQ(v->imgFoto1->Picture(), frmFotos::Instancia()->imgfulvo->Picture());
    EXPECT_FALSE(v->imgFoto1->Picture().isNull());
    EXPECT_FALSE(v->Label1->isHidden());
    EXPECT_EQ(v->Label1->Caption(), "Por Favor Aguarde un instante");
    EXPECT_EQ(v->imgLogoKVT->Picture(), frmFotos::Instancia()->imgLogoKVT->Picture());
    const QString nota = v->lblNotaAlPie->Caption();
    // The footnote's Tag keeps the default caption; the credits key in the input tests swaps the
    // caption and leaves the Tag as it was.
    EXPECT_EQ(nota, v->lblNotaAlPie->Tag);
    EXPECT_TRUE(nota.endsWith("\r\n\"" + kLema + "\"")) << nota.toStdString();
    EXPECT_TRUE(nota.contains("Fulvo Quenardi") && nota.contains(kSitioWebKVT) &&
                nota.contains(kTelefonoKVT));
    EXPECT_EQ(v->lblTitulo->Caption(), "Cargando Tesvos ...");
    EXPECT_EQ(v->lblNroTesvo->Caption(), "Tesvo Nro.: 999");
}

TEST_F(Ventana1024, TextFontFollowsTheSettings)
{
    // The fourth argument seeds stored settings by key before the load, as strings, with booleans
    // written as TRUE.
    frmSSaver* v = Cargar(
        1, 1024, 768,
        {{"FontName", "Courier New"}, {"FontBold", "TRUE"}, {"FontItalic", "TRUE"}, {"SizeLetra", "20"}});
    const QFont f = v->FuenteTexto();
    EXPECT_EQ(f.family(), "Courier New");
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_EQ(f.pointSizeF(), 28); // 14.25 x 2, rounded down
    // The labels keep fonts of their own.
    EXPECT_EQ(v->lblTitulo->font().family(), "Comic Sans MS");
    EXPECT_FALSE(v->lblTitulo->font().italic());
    EXPECT_EQ(v->lblTitulo->font().pointSizeF(), 38); // 19.25 x 20 / 10, rounded down
}

// A stored size beyond those the options dialog offers (5 to 20) draws as the nearer of the two: the
// text stays text, neither specks nor boxes.
TEST_F(Ventana1024, TextSizeBeyondTheOfferedSizesTakesTheNearestOffered)
{
    // Each row holds a stored size, the size it is clamped to, and the point size that follows; 7
    // is inside the range and stays, giving 14.25 x 0.7 = 9.975, so 9.
    const struct
    {
        const char* guardado;
        qint16 tamano;
        double puntos; // 14.25 x tamano / 10, rounded down
    } casos[] = {{"-5", 5, 7}, {"-32768", 5, 7}, {"3", 5, 7}, {"21", 20, 28}, {"32767", 20, 28}, {"7", 7, 9}};
    // -32768 and 32767 are the two ends of the 16-bit signed range, so the clamp is tried at both
    // extremes.
    for (const auto& caso : casos) {
        frmSSaver* v = Cargar(1, 1024, 768, {{"SizeLetra", caso.guardado}});
        EXPECT_EQ(Opciones.SizeLetra, caso.tamano) << caso.guardado;
        EXPECT_EQ(v->FuenteTexto().pointSizeF(), caso.puntos) << caso.guardado;
        // Each pass loads a fresh window, and it is deleted before the next Cargar so that only
        // one exists at a time.
        delete v;
    }
}

TEST_F(Ventana1024, TimersHaveTheirIntervalsAndOnlyTimer2StartsEnabled)
{
    // After the load only Timer2 runs, at 1 ms; Timer1 at 20001 ms and ssTimer at 10 ms wait to be
    // started.
    frmSSaver* v = Cargar(1, 1024, 768);
    EXPECT_EQ(v->Timer1->interval(), 20001);
    EXPECT_FALSE(v->Timer1->isActive());
    EXPECT_EQ(v->Timer2->interval(), 1);
    EXPECT_TRUE(v->Timer2->isActive());
    EXPECT_EQ(v->ssTimer->interval(), 10);
    EXPECT_FALSE(v->ssTimer->isActive());
}

} // namespace

// Backgrounds: every kind built off screen and checked pixel by pixel.
#include "Ventana.h"

#include "saver/PaintSup.h"
#include "shared/Opciones.h"

#include <QPainter>

#include <ostream>

namespace {

// A picture whose every pixel says where it comes from: red = x, green = y.
QImage Numerada(int ancho, int alto)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    for (int y = 0; y < alto; ++y)
        for (int x = 0; x < ancho; ++x)
            imagen.setPixel(x, y, qRgb(x, y, 200));
    return imagen;
}

platform::Rectangulo Pantalla(int W, int H)
{
    return {0, 0, W, H};
}

OrigenFondo Origen(int fondo, const QImage& picture, bool tile = true, int bits = 32)
{
    OrigenFondo o;
    o.Fondo = fondo;
    o.Picture1 = picture;
    o.ExteriorPicture1 = picture.size() + QSize(4, 4);
    o.FondoTile = tile;
    o.BitsPorPixel = bits;
    o.ColorInicial = QColor(1, 2, 3);
    return o;
}

// Every pixel of the buffer equals the picture at (x mod w, y mod h), up to and including the last
// column and row.
::testing::AssertionResult EsMosaico(const QImage& buffer, const QImage& tile)
{
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            if (buffer.pixel(x, y) != tile.pixel(x % tile.width(), y % tile.height()))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

// The buffer's W x H is the source's region sw x sh scaled; the last column and row stay undrawn.
::testing::AssertionResult EsEstirado(const QImage& buffer, int sw, int sh, QRgb sinDibujar)
{
    const int W = buffer.width() - 1, H = buffer.height() - 1;
    int maxX = 0, maxY = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const QRgb p = buffer.pixel(x, y);
            if (qBlue(p) != 200)
                return ::testing::AssertionFailure() << "undrawn pixel " << x << "," << y;
            // A scaling takes the source pixel under the middle of the target pixel, give or take one.
            if (std::abs(qRed(p) - (x + 0.5) * sw / W) > std::max(1.0, double(sw) / W) ||
                std::abs(qGreen(p) - (y + 0.5) * sh / H) > std::max(1.0, double(sh) / H))
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " comes from " << qRed(p) << "," << qGreen(p);
            maxX = std::max(maxX, qRed(p));
            maxY = std::max(maxY, qGreen(p));
        }
    // The whole region is used, up to the last pixel a scaling can reach.
    if (maxX >= sw || maxY >= sh || maxX < sw - 1 - (sw - 1) / W || maxY < sh - 1 - (sh - 1) / H)
        return ::testing::AssertionFailure() << "source used up to " << maxX << "," << maxY;
    if (buffer.pixel(W, H / 2) != sinDibujar || buffer.pixel(W / 2, H) != sinDibujar)
        return ::testing::AssertionFailure() << "last column or row drawn";
    return ::testing::AssertionSuccess();
}

struct CasoRelleno
{
    const char* nombre;
    int fondo;
    bool tile;
    int bits;
    bool mosaico; // else stretched
};

void PrintTo(const CasoRelleno& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Relleno : public ::testing::TestWithParam<CasoRelleno>
{
};

TEST_P(Relleno, SmallPictureIsTiledOrStretched)
{
    const CasoRelleno& c = GetParam();
    const QImage picture = Numerada(30, 20);
    // A tiled buffer is made where the buffer is kept (by the display server, where the window's
    // composition is there), from the whole size and one tile.
    std::vector<std::pair<QSize, QImage>> pedidos;
    OrigenFondo origen = Origen(c.fondo, picture, c.tile, c.bits);
    origen.Mosaico = [&pedidos](const QSize& tamano, const QImage& tesela) {
        pedidos.emplace_back(tamano, tesela);
        return platform::MosaicoEnMemoria(tamano, tesela);
    };
    FondoEnMemoria buffer;
    Armar_Fondo(buffer, Pantalla(101, 77), origen);
    ASSERT_EQ(Todo(buffer).size(), QSize(102, 78));
    EXPECT_EQ(buffer.bmWidth, 102);
    EXPECT_EQ(buffer.bmHeight, 78);
    if (c.mosaico) {
        EXPECT_TRUE(EsMosaico(Todo(buffer), picture));
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_EQ(pedidos[0].first, QSize(102, 78));
        EXPECT_EQ(pedidos[0].second, picture);
    } else { // the picture less its last 5 columns and rows
        EXPECT_TRUE(EsEstirado(Todo(buffer), 25, 15, qRgb(1, 2, 3)));
        EXPECT_TRUE(pedidos.empty());
    }
}

// A tile with transparency is handed over already over the buffer's first colour: the colour shows
// through the picture, and the tiles cover the whole buffer.
TEST(Relleno, TransparentTileGoesToTheServerOverTheFirstColour)
{
    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(0, 0, 15, 20, QColor(200, 100, 50, 128));
    QImage tesela;
    OrigenFondo origen = Origen(1, picture);
    origen.Mosaico = [&tesela](const QSize& tamano, const QImage& t) {
        tesela = t;
        return platform::MosaicoEnMemoria(tamano, t);
    };
    FondoEnMemoria buffer;
    Armar_Fondo(buffer, Pantalla(101, 77), origen);
    ASSERT_FALSE(tesela.isNull());
    EXPECT_FALSE(tesela.hasAlphaChannel());
    EXPECT_EQ(tesela.pixel(25, 5), qRgb(1, 2, 3));
    EXPECT_NE(tesela.pixel(5, 5), qRgb(1, 2, 3));
    EXPECT_TRUE(EsMosaico(Todo(buffer), tesela));
}

const CasoRelleno kRellenos[] = {
    {"BubblesTiled", 1, true, 32, true},
    {"BubblesStretched", 1, false, 32, false},
    {"NothingStoredIsBubbles", 0, false, 32, false},
    {"TesvoBackgroundStretched", 5, false, 24, false},
    {"EightBitDisplayTiles", 1, false, 8, true},
    {"FixedPictureAlwaysTiled", 3, false, 32, true},
};

INSTANTIATE_TEST_SUITE_P(Tipos, Relleno, ::testing::ValuesIn(kRellenos),
                         [](const auto& info) { return info.param.nombre; });

// A picture at least as large as the screen less 4 pixels is copied from its top-left corner, 1:1.
TEST(FondoGrande, CopiedOneToOneWhenItCoversTheScreenLessFourPixels)
{
    const QImage picture = Numerada(120, 90);
    for (bool tile : {true, false}) {
        FondoEnMemoria buffer;
        Armar_Fondo(buffer, Pantalla(124, 94), Origen(5, picture, tile));
        // The 4 columns and rows past the picture have nothing to copy.
        for (int y = 0; y < 94; ++y)
            for (int x = 0; x < 124; ++x)
                ASSERT_EQ(Todo(buffer).pixel(x, y), x < 120 && y < 90 ? picture.pixel(x, y) : qRgb(1, 2, 3))
                    << x << "," << y << (tile ? " tile" : " stretch");
        EXPECT_EQ(Todo(buffer).pixel(124, 50), qRgb(1, 2, 3)) << "last column undrawn";
    }
    // One pixel wider than that: the picture is tiled.
    FondoEnMemoria buffer;
    Armar_Fondo(buffer, Pantalla(125, 94), Origen(1, picture));
    EXPECT_TRUE(EsMosaico(Todo(buffer), picture));
}

TEST(FondoTransparente, ScreenLessTenColumnsAndRowsIsStretchedWhateverTheSettings)
{
    const QImage pantalla = Numerada(220, 160);
    for (bool tile : {true, false})
        for (int bits : {8, 32}) {
            OrigenFondo o = Origen(2, QImage(), tile, bits);
            o.Pantalla = [&] { return pantalla; };
            o.LimpiarFondo = true;
            int limpiezas = 0;
            o.LimpiarReferencia = [&](int, int) { ++limpiezas; };
            FondoEnMemoria buffer;
            Armar_Fondo(buffer, Pantalla(101, 77), o);
            EXPECT_TRUE(EsEstirado(Todo(buffer), 210, 150, qRgb(1, 2, 3))) << tile << " " << bits;
            EXPECT_EQ(limpiezas, 0) << "never cleared";
        }
}

TEST(FondoLimpio, LimpiarFondoBlacksTheReferenceWindowBeforeEveryBuild)
{
    for (int fondo : {0, 1, 3, 5}) {
        OrigenFondo o = Origen(fondo, Numerada(30, 20));
        std::vector<std::pair<int, int>> limpiezas;
        o.LimpiarReferencia = [&](int W, int H) { limpiezas.emplace_back(W, H); };
        FondoEnMemoria buffer;
        Armar_Fondo(buffer, Pantalla(101, 77), o);
        EXPECT_TRUE(limpiezas.empty()) << fondo;
        o.LimpiarFondo = true;
        Armar_Fondo(buffer, Pantalla(101, 77), o);
        Armar_Fondo(buffer, Pantalla(101, 77), o);
        EXPECT_EQ(limpiezas, (std::vector<std::pair<int, int>>{{101, 77}, {101, 77}})) << fondo;
        EXPECT_TRUE(EsMosaico(Todo(buffer), o.Picture1)) << "the buffer itself is not touched";
    }
}

TEST(FondoVacio, EmptyBufferAndUnusableSources)
{
    FondoEnMemoria buffer;
    Crear_Fondo_Vacio(buffer, Pantalla(64, 48), Qt::white);
    EXPECT_EQ(Todo(buffer).size(), QSize(65, 49));
    EXPECT_EQ(Todo(buffer).pixel(10, 10), qRgb(255, 255, 255));
    // A picture without pixels, or too small to keep anything after the last 5 columns: undrawn.
    for (const QImage& inutil : {QImage(), Numerada(5, 30)}) {
        for (bool tile : {true, false}) {
            Armar_Fondo(buffer, Pantalla(64, 48), Origen(1, inutil, tile));
            ASSERT_EQ(Todo(buffer).size(), QSize(65, 49));
            if (inutil.isNull() || !tile) {
                EXPECT_EQ(Todo(buffer).pixel(40, 40), qRgb(1, 2, 3));
            }
        }
    }
    Liberar_Fondo(buffer);
    EXPECT_FALSE(buffer.Existe());
}

// On a scaled screen the buffer holds the screen's pixels: a tiled one is covered by the tiles without a
// gap, also where a tile ends between two of the screen's pixels.
TEST(FondoEscalado, TiledBufferAtTheScreensResolutionHasNoGaps)
{
    for (const double escala : {1.5, 2.0}) {
        OrigenFondo o = Origen(1, Numerada(30, 21));
        o.Escala = escala;
        FondoEnMemoria buffer;
        Armar_Fondo(buffer, Pantalla(101, 77), o);
        EXPECT_EQ(buffer.bmWidth, 102);
        EXPECT_EQ(buffer.bmHeight, 78);
        const QImage imagen = Todo(buffer);
        ASSERT_EQ(imagen.size(), QSizeF(QSizeF(102, 78) * escala).toSize()) << escala;
        int huecos = 0;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                huecos += qBlue(imagen.pixel(x, y)) < 150 ? 1 : 0;
        EXPECT_EQ(huecos, 0) << escala;
    }
}

TEST(PintarFondo, CopiesTheWholeBufferOneToOne)
{
    FondoEnMemoria buffer;
    const QImage picture = Numerada(30, 20);
    Armar_Fondo(buffer, Pantalla(101, 77), Origen(1, picture));
    QImage ventana(101, 77, QImage::Format_RGB32);
    ventana.fill(Qt::black);
    QPainter pintor(&ventana);
    Pintar_Fondo(buffer, pintor, ventana.size());
    pintor.end();
    EXPECT_TRUE(EsMosaico(ventana, picture));
}

class FondoDeVentana : public ConVentana
{
};

TEST_F(FondoDeVentana, LoadBuildsTheBufferByKind)
{
    QImage porTipo[2];
    for (int fondo : {0, 1}) {
        frmSSaver* v = Cargar(1, 640, 480, {{"Fondo", QString::number(fondo)}, {"FondoTile", "FALSE"}});
        EXPECT_EQ(v->Picture1->Interior(), QSize(128, 121)) << "the bubbles in Picture1";
        EXPECT_EQ(v->Picture1->Exterior(), QSize(132, 125));
        porTipo[fondo] = Todo(v->BufferFondo);
        delete v;
    }
    EXPECT_EQ(porTipo[0], porTipo[1]) << "nothing stored looks exactly like the bubbles";
    EXPECT_EQ(porTipo[0].size(), QSize(641, 481));

    frmSSaver* fija = Cargar(1, 640, 480, {{"Fondo", "3"}, {"FondoTile", "FALSE"}});
    EXPECT_EQ(fija->Picture1->Interior(), QSize(59, 54)) << "the fixed picture stays in Picture1";
    EXPECT_TRUE(EsMosaico(Todo(fija->BufferFondo), fija->Picture1->Picture()));
    delete fija;

    for (int fondo : {4, 65}) {
        frmSSaver* v = Cargar(1, 640, 480, {{"Fondo", QString::number(fondo)}});
        EXPECT_TRUE(v->isVisible()) << "shown during the load";
        EXPECT_EQ(Todo(v->BufferFondo).size(), QSize(641, 481));
        delete v;
    }
    frmSSaver* ninguno = Cargar(1, 640, 480, {{"Fondo", "7"}});
    EXPECT_FALSE(ninguno->BufferFondo.Existe());
}

// The window on screen: the background outside its elements is the buffer, or, for the kinds that
// paint none, the window's own colour.
TEST_F(FondoDeVentana, PaintShowsTheBufferOrTheWindowColour)
{
    frmSSaver* v = Cargar(1, 320, 240, {{"Fondo", "1"}});
    v->show();
    int tomas = 0;
    v->Tomar_Fondo_Texto = [&] { ++tomas; };
    const QImage pantalla = v->grab().toImage();
    const QPoint libre(300, 150); // no element covers it
    EXPECT_EQ(pantalla.pixel(libre), Todo(v->BufferFondo).pixel(libre));
    EXPECT_GE(tomas, 1) << "each paint retakes the text area's snapshot";
    delete v;

    frmSSaver* vacio = Cargar(1, 320, 240, {{"Fondo", "4"}});
    vacio->Tomar_Fondo_Texto = [&] { ADD_FAILURE() << "no snapshot on paint for kind 4"; };
    const QImage blanca = vacio->grab().toImage();
    EXPECT_EQ(QColor(blanca.pixel(libre)), vacio->palette().color(QPalette::Base));
}

} // namespace

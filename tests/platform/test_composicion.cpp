// The show's two compositions against each other and against the same pictures painted here with Qt:
// the one by Qt in this program, and the one by the X server (checked on a private X server, where both
// put real windows on the screen and the screen is read back).
#include "common/ServidorX.h"
#include "platform/windowing.h"
#include "platform/windowing_composicion.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The test programs run without a display; the X server's composition is checked in a copy of this
// program started on a private X server with this variable set.
constexpr char kEnX[] = "ABISORA_COMPOSICION_EN_X";

QImage Fondo(QSize tamano)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            imagen.setPixel(x, y,
                            qRgb(x * 255 / tamano.width(), y * 255 / tamano.height(), (x * 7 + y) % 256));
    return imagen;
}

// Anti-aliased text and a half-transparent band: every degree of transparency. Black ink, as the show
// draws its text, is composed by the server in a way of its own.
QImage Tinta(bool negra)
{
    QImage imagen(90, 30, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    QFont fuente;
    fuente.setPixelSize(22);
    pintor.setFont(fuente);
    pintor.setPen(negra ? QColor(Qt::black) : QColor(10, 20, 90));
    pintor.drawText(imagen.rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Mar @"));
    pintor.fillRect(QRect(0, 24, 90, 6), negra ? QColor(0, 0, 0, 128) : QColor(200, 40, 40, 128));
    return imagen;
}

struct Colocada
{
    const QImage* tinta;
    QPoint lugar;
};

QImage Esperado(const QImage& fondo, const std::vector<Colocada>& tintas)
{
    QImage imagen = fondo.copy();
    QPainter pintor(&imagen);
    for (const Colocada& c : tintas)
        pintor.drawImage(c.lugar, *c.tinta);
    return imagen;
}

// The largest difference of one colour channel between two pictures of the same size.
int Diferencia(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int mayor = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            mayor = std::max({mayor, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return mayor;
}

// A window painted as the show's window is: its background picture (when it has one) 1:1, the last
// frame over it.
class Lienzo : public QWidget
{
public:
    Lienzo(bool elMejor, QPoint lugar)
    {
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, Qt::black);
        setPalette(paleta);
        setAutoFillBackground(true);
        setGeometry(QRect(lugar, QSize(300, 200)));
        composicion = elMejor ? platform::Composicion::Crear(this) : platform::Composicion::EnPrograma(this);
    }
    void PonerFondoVentana(std::shared_ptr<const platform::ImagenGuardada> f)
    {
        fondo = f;
        composicion->PonerFondoVentana(std::move(f));
    }
    QImage Pantalla() const
    {
        return screen()
            ->grabWindow(winId(), 0, 0, width(), height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<platform::Composicion> composicion;
    std::shared_ptr<const platform::ImagenGuardada> fondo;

protected:
    void paintEvent(QPaintEvent* evento) override
    {
        QPainter pintor(this);
        if (fondo)
            for (const QRect& r : evento->region())
                fondo->Pintar(pintor, r, r);
        composicion->PintarCuadro(pintor, evento->region());
    }
};

// Runs the same frames through the compositions of `lienzos` and checks each window's screen against
// what Qt paints here.
void Comparar(const std::vector<Lienzo*>& lienzos, const std::function<QImage(Lienzo&)>& leer)
{
    const QRect area(30, 20, 200, 150);
    const QRect todo(QPoint(0, 0), area.size());
    const QImage fondo = Fondo(area.size());
    auto igual = [&](const QImage& esperado, const char* paso) {
        for (Lienzo* l : lienzos) {
            const QImage pantalla = leer(*l);
            EXPECT_LE(Diferencia(pantalla.copy(area), esperado), 2)
                << paso << " (" << l->composicion->Nombre() << ")";
            // Nothing outside the area is touched.
            EXPECT_EQ(pantalla.pixel(area.left() - 1, area.top() + 50), qRgb(0, 0, 0)) << paso;
            EXPECT_EQ(pantalla.pixel(area.right() + 1, area.bottom()), qRgb(0, 0, 0)) << paso;
            EXPECT_EQ(pantalla.pixel(area.left() + 170, area.bottom() + 1), qRgb(0, 0, 0)) << paso;
        }
    };
    for (const bool negra : {false, true}) {
        SCOPED_TRACE(negra ? "black ink" : "coloured ink");
        const QImage tinta = Tinta(negra);
        std::vector<quint32> n;
        for (Lienzo* l : lienzos) {
            platform::Composicion& c = *l->composicion;
            c.PonerArea(area);
            c.PonerFondo(c.Guardar(fondo), QPoint(0, 0), Qt::black);
            n.push_back(c.AgregarTinta(tinta));
            ASSERT_NE(n.back(), 0u);
            // A whole frame, with the ink partly outside the area.
            c.Componer(todo, {{n.back(), {10, 40}}, {n.back(), {150, 130}}});
        }
        igual(Esperado(fondo, {{&tinta, {10, 40}}, {&tinta, {150, 130}}}), "whole frame");

        // The next frame, the ink one pixel higher, composed only where it is and where it was: nothing of
        // the old ink stays.
        const QRegion cambio = QRegion(QRect(QPoint(10, 40), tinta.size())) +
                               QRect(QPoint(10, 39), tinta.size()) + QRect(QPoint(150, 130), tinta.size()) +
                               QRect(QPoint(150, 129), tinta.size());
        for (std::size_t i = 0; i < lienzos.size(); ++i)
            lienzos[i]->composicion->Componer(cambio, {{n[i], {10, 39}}, {n[i], {150, 129}}});
        const QImage siguiente = Esperado(fondo, {{&tinta, {10, 39}}, {&tinta, {150, 129}}});
        igual(siguiente, "next frame");

        // Only the region given changes: a new background composed on one rectangle shows there alone.
        QImage rojo(area.size(), QImage::Format_RGB32);
        rojo.fill(Qt::red);
        for (std::size_t i = 0; i < lienzos.size(); ++i) {
            platform::Composicion& c = *lienzos[i]->composicion;
            c.PonerFondo(c.Guardar(rojo), QPoint(0, 0), Qt::black);
            c.Componer(QRect(0, 0, 50, 30), {{n[i], {10, 39}}});
        }
        QImage mezcla = siguiente.copy();
        QPainter(&mezcla).drawImage(QPoint(0, 0), Esperado(rojo, {{&tinta, {10, 39}}}), QRect(0, 0, 50, 30));
        igual(mezcla, "one rectangle");

        // No background picture: the colour; an ink taken back is no longer drawn.
        QImage verde(area.size(), QImage::Format_RGB32);
        verde.fill(QColor(0, 128, 0));
        for (std::size_t i = 0; i < lienzos.size(); ++i) {
            platform::Composicion& c = *lienzos[i]->composicion;
            c.PonerFondo(nullptr, QPoint(0, 0), QColor(0, 128, 0));
            c.QuitarTinta(n[i]);
            c.Componer(todo, {{n[i], {10, 39}}});
        }
        igual(verde, "colour");

        // Overlapping inks both show, over the part of a larger picture from a point on.
        const QImage grande = Fondo(QSize(400, 300));
        for (Lienzo* l : lienzos) {
            platform::Composicion& c = *l->composicion;
            const quint32 m = c.AgregarTinta(tinta);
            c.PonerFondo(c.Guardar(grande), QPoint(50, 60), Qt::black);
            c.Componer(todo, {{m, {40, 50}}, {m, {60, 60}}});
        }
        igual(Esperado(grande.copy(QRect(QPoint(50, 60), area.size())),
                       {{&tinta, {40, 50}}, {&tinta, {60, 60}}}),
              "overlapping inks");
    }
}

// Pictures kept by a composition: read back exactly, in any part; a tiled one side by side from the
// top-left corner, the last tiles cut at the edges, whether the tile is smaller, as large or larger.
void Guardadas(platform::Composicion& c)
{
    SCOPED_TRACE(c.Nombre());
    const QImage entero = Fondo(QSize(301, 201));
    const auto guardada = c.Guardar(entero);
    ASSERT_NE(guardada, nullptr);
    EXPECT_EQ(guardada->Tamano(), entero.size());
    for (const QRect parte : {QRect(0, 0, 301, 201), QRect(17, 33, 1, 1), QRect(250, 5, 51, 190)})
        EXPECT_EQ(guardada->Leer(parte), entero.copy(parte)) << parte.x() << "," << parte.y();
    EXPECT_EQ(guardada->Leer(QRect(290, 190, 40, 40)), entero.copy(290, 190, 11, 11)) << "cut at its edge";
    EXPECT_TRUE(guardada->Leer(QRect(400, 400, 5, 5)).isNull());
    // Drawn 1:1 in parts, and scaled.
    QImage pintada(301, 201, QImage::Format_RGB32);
    pintada.fill(Qt::black);
    QPainter pintor(&pintada);
    guardada->Pintar(pintor, QRect(10, 10, 100, 150), QRect(10, 10, 100, 150));
    pintor.end();
    EXPECT_EQ(pintada.copy(10, 10, 100, 150), entero.copy(10, 10, 100, 150));
    EXPECT_EQ(pintada.pixel(5, 5), qRgb(0, 0, 0));

    const QImage tesela = Fondo(QSize(37, 23));
    for (const QSize tamano : {QSize(301, 201), QSize(37, 23), QSize(20, 50)}) {
        const auto mosaico = c.Mosaico(tamano, tesela);
        ASSERT_NE(mosaico, nullptr);
        QImage esperado(tamano, QImage::Format_RGB32);
        QPainter p(&esperado);
        for (int y = 0; y < tamano.height(); y += tesela.height())
            for (int x = 0; x < tamano.width(); x += tesela.width())
                p.drawImage(x, y, tesela);
        p.end();
        EXPECT_EQ(mosaico->Tamano(), tamano);
        EXPECT_EQ(mosaico->Leer(QRect(QPoint(0, 0), tamano)), esperado)
            << tamano.width() << "x" << tamano.height();
    }
    EXPECT_EQ(c.Mosaico(QSize(50, 50), QImage()), nullptr);
}

TEST(Composicion, ByQtWithoutAnX11Display)
{
    if (qEnvironmentVariableIsSet(kEnX))
        GTEST_SKIP();
    Lienzo lienzo(true, QPoint(0, 0));
    EXPECT_STREQ(lienzo.composicion->Nombre(), "Qt");
    lienzo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lienzo));
    Comparar({&lienzo}, [](Lienzo& l) { return l.Pantalla(); });
    Guardadas(*lienzo.composicion);
}

TEST(Composicion, TheServerAndQtPutTheSameFramesOnTheScreen)
{
    if (!qEnvironmentVariableIsSet(kEnX)) {
        ServidorX x({{640, 480}});
        ASSERT_TRUE(x.Listo());
        QProcess copia;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DISPLAY"), x.Display());
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QString::fromLatin1(kEnX), QStringLiteral("1"));
        copia.setProcessEnvironment(entorno);
        copia.setProcessChannelMode(QProcess::MergedChannels);
        copia.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=Composicion.TheServerAndQtPutTheSameFramesOnTheScreen")});
        ASSERT_TRUE(copia.waitForFinished(60000));
        const QByteArray salida = copia.readAll();
        EXPECT_EQ(copia.exitCode(), 0) << salida.constData();
        EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.constData();
        return;
    }

    Lienzo servidor(true, QPoint(0, 0));
    Lienzo qt(false, QPoint(320, 0));
    ASSERT_STREQ(servidor.composicion->Nombre(), "X11 RENDER");
    ASSERT_STREQ(qt.composicion->Nombre(), "Qt");
    for (Lienzo* l : {&servidor, &qt}) {
        l->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(l));
    }
    QTest::qWait(200);
    Comparar({&servidor, &qt}, [](Lienzo& l) {
        QCoreApplication::processEvents();
        return l.Pantalla();
    });
    Guardadas(*servidor.composicion);
    Guardadas(*qt.composicion);

    // The whole window: its background kept for it, 1:1, and a frame on the area. Blacked out on the
    // screen and painted again (as after an expose), both windows show the same again, the parts that
    // no child covers put back by the server from the picture it keeps.
    const QImage entero = Fondo(QSize(301, 201));
    const QImage tinta = Tinta(true);
    const QRect area(30, 20, 200, 150);
    for (Lienzo* l : {&servidor, &qt}) {
        platform::Composicion& c = *l->composicion;
        const auto guardada = c.Guardar(entero);
        l->PonerFondoVentana(guardada);
        c.PonerArea(area);
        c.PonerFondo(guardada, area.topLeft(), Qt::black);
        c.Componer(QRect(QPoint(0, 0), area.size()), {{c.AgregarTinta(tinta), {20, 30}}});
        l->update();
    }
    QImage esperado = entero.copy(0, 0, 300, 200);
    QPainter(&esperado).drawImage(area.topLeft() + QPoint(20, 30), tinta);
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        QTest::qWait(100);
        for (Lienzo* l : {&servidor, &qt})
            EXPECT_LE(Diferencia(l->Pantalla(), esperado), 2)
                << l->composicion->Nombre() << " round " << vuelta;
        for (Lienzo* l : {&servidor, &qt}) {
            platform::PintarNegro(l->winId(), 300, 200);
            l->composicion->Reponer(l->rect());
            l->update();
        }
    }
}

} // namespace

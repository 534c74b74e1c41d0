// Frames composed by the X server, read back from the screen and compared with the same frames painted
// here with Qt.
#include "common/ServidorX.h"
#include "platform/windowing.h"

#include <QCoreApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The test programs run without a display; the frames are checked in a copy of this program started
// on a private X server with this variable set.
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

TEST(ComposicionEnServidor, NoServerCompositionWithoutAnX11Display)
{
    if (qEnvironmentVariableIsSet(kEnX))
        GTEST_SKIP();
    QWidget ventana;
    ventana.resize(100, 100);
    ventana.show();
    EXPECT_EQ(platform::ComposicionEnServidor::Crear(&ventana, QRect(0, 0, 50, 50)), nullptr);
    EXPECT_EQ(platform::ImagenEnServidor::Mosaico(&ventana, QSize(50, 50), Fondo(QSize(8, 8))), nullptr);
}

TEST(ComposicionEnServidor, FramesOnTheScreenMatchTheSameFramesPaintedHere)
{
    if (!qEnvironmentVariableIsSet(kEnX)) {
        ServidorX x({{320, 240}});
        ASSERT_TRUE(x.Listo());
        QProcess copia;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DISPLAY"), x.Display());
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QString::fromLatin1(kEnX), QStringLiteral("1"));
        copia.setProcessEnvironment(entorno);
        copia.setProcessChannelMode(QProcess::MergedChannels);
        copia.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral(
                "--gtest_filter=ComposicionEnServidor.FramesOnTheScreenMatchTheSameFramesPaintedHere")});
        ASSERT_TRUE(copia.waitForFinished(60000));
        const QByteArray salida = copia.readAll();
        EXPECT_EQ(copia.exitCode(), 0) << salida.constData();
        EXPECT_TRUE(salida.contains("[  PASSED  ] 1 test")) << salida.constData();
        return;
    }

    QWidget ventana;
    QPalette paleta = ventana.palette();
    paleta.setColor(QPalette::Window, Qt::black);
    ventana.setPalette(paleta);
    ventana.setAutoFillBackground(true);
    ventana.setGeometry(0, 0, 300, 200);
    ventana.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    QTest::qWait(200);
    const QRect area(30, 20, 200, 150);
    auto leer = [&] {
        return ventana.screen()
            ->grabWindow(ventana.winId(), 0, 0, ventana.width(), ventana.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };

    for (const bool negra : {false, true}) {
        SCOPED_TRACE(negra ? "black ink" : "coloured ink");
        auto servidor = platform::ComposicionEnServidor::Crear(&ventana, area);
        ASSERT_NE(servidor, nullptr);
        EXPECT_EQ(servidor->Area(), area);
        const QImage fondo = Fondo(area.size());
        const QImage tinta = Tinta(negra);
        servidor->PonerFondo(fondo, Qt::black);
        const quint32 n = servidor->AgregarTinta(tinta);
        ASSERT_NE(n, 0u);
        const QRect todo(QPoint(0, 0), area.size());

        // A whole frame, with the ink partly outside the area.
        servidor->Componer(todo, {{n, {10, 40}}, {n, {150, 130}}});
        QImage pantalla = leer();
        EXPECT_LE(
            Diferencia(pantalla.copy(area), Esperado(fondo, {{&tinta, {10, 40}}, {&tinta, {150, 130}}})), 2);
        // Nothing outside the area is touched.
        EXPECT_EQ(pantalla.pixel(area.left() - 1, area.top() + 50), qRgb(0, 0, 0));
        EXPECT_EQ(pantalla.pixel(area.right() + 1, area.bottom()), qRgb(0, 0, 0));
        EXPECT_EQ(pantalla.pixel(area.left() + 170, area.bottom() + 1), qRgb(0, 0, 0));

        // The next frame, the ink one pixel higher, composed only where it is and where it was: nothing of
        // the old ink stays.
        const QRegion cambio = QRegion(QRect(QPoint(10, 40), tinta.size())) +
                               QRect(QPoint(10, 39), tinta.size()) + QRect(QPoint(150, 130), tinta.size()) +
                               QRect(QPoint(150, 129), tinta.size());
        servidor->Componer(cambio, {{n, {10, 39}}, {n, {150, 129}}});
        const QImage siguiente = Esperado(fondo, {{&tinta, {10, 39}}, {&tinta, {150, 129}}});
        EXPECT_LE(Diferencia(leer().copy(area), siguiente), 2);

        // Only the region given changes: a new background composed on one rectangle shows there alone.
        QImage rojo(area.size(), QImage::Format_RGB32);
        rojo.fill(Qt::red);
        servidor->PonerFondo(rojo, Qt::black);
        servidor->Componer(QRect(0, 0, 50, 30), {{n, {10, 39}}});
        QImage mezcla = siguiente.copy();
        QPainter(&mezcla).drawImage(QPoint(0, 0), Esperado(rojo, {{&tinta, {10, 39}}}), QRect(0, 0, 50, 30));
        EXPECT_LE(Diferencia(leer().copy(area), mezcla), 2);

        // No background picture: the colour; an ink taken back is no longer drawn.
        servidor->PonerFondo(QImage(), QColor(0, 128, 0));
        servidor->QuitarTinta(n);
        servidor->Componer(todo, {{n, {10, 39}}});
        QImage verde(area.size(), QImage::Format_RGB32);
        verde.fill(QColor(0, 128, 0));
        EXPECT_EQ(Diferencia(leer().copy(area), verde), 0);
        // Black inks that overlap both show.
        if (negra) {
            const quint32 m = servidor->AgregarTinta(tinta);
            servidor->PonerFondo(fondo, Qt::black);
            servidor->Componer(todo, {{m, {40, 50}}, {m, {60, 60}}});
            EXPECT_LE(
                Diferencia(leer().copy(area), Esperado(fondo, {{&tinta, {40, 50}}, {&tinta, {60, 60}}})), 2);
        }
    }

    // A picture of the whole window kept by the server: read back exactly, in any part, and the frames
    // composed from its part under the area.
    const QImage entero = Fondo(ventana.size() + QSize(1, 1));
    std::unique_ptr<platform::ImagenEnServidor> guardada =
        platform::ImagenEnServidor::Crear(&ventana, entero);
    ASSERT_NE(guardada, nullptr);
    EXPECT_EQ(guardada->Tamano(), entero.size());
    for (const QRect parte : {QRect(0, 0, 301, 201), QRect(17, 33, 1, 1), QRect(250, 5, 51, 190)})
        EXPECT_EQ(guardada->Leer(parte), entero.copy(parte)) << parte.x() << "," << parte.y();
    EXPECT_EQ(guardada->Leer(QRect(290, 190, 40, 40)), entero.copy(290, 190, 11, 11)) << "cut at its edge";
    EXPECT_TRUE(guardada->Leer(QRect(400, 400, 5, 5)).isNull());
    // A tiled picture made by the server from one tile: the tiles side by side from the top-left corner,
    // the last ones cut at the edges, whether the tile is smaller, as large or larger.
    const QImage tesela = Fondo(QSize(37, 23));
    for (const QSize tamano : {QSize(301, 201), QSize(37, 23), QSize(20, 50)}) {
        std::unique_ptr<platform::ImagenEnServidor> mosaico =
            platform::ImagenEnServidor::Mosaico(&ventana, tamano, tesela);
        ASSERT_NE(mosaico, nullptr);
        QImage esperado(tamano, QImage::Format_RGB32);
        QPainter pintor(&esperado);
        for (int y = 0; y < tamano.height(); y += tesela.height())
            for (int x = 0; x < tamano.width(); x += tesela.width())
                pintor.drawImage(x, y, tesela);
        pintor.end();
        EXPECT_EQ(mosaico->Tamano(), tamano);
        EXPECT_EQ(mosaico->Leer(QRect(QPoint(0, 0), tamano)), esperado)
            << tamano.width() << "x" << tamano.height();
    }
    EXPECT_EQ(platform::ImagenEnServidor::Mosaico(&ventana, QSize(50, 50), QImage()), nullptr);

    auto servidor = platform::ComposicionEnServidor::Crear(&ventana, area);
    ASSERT_NE(servidor, nullptr);
    const QImage tinta = Tinta(true);
    const quint32 n = servidor->AgregarTinta(tinta);
    servidor->PonerFondo(*guardada, area.topLeft(), Qt::black);
    guardada.reset(); // the composition has taken its copy
    servidor->Componer(QRect(QPoint(0, 0), area.size()), {{n, {20, 30}}});
    EXPECT_LE(Diferencia(leer().copy(area), Esperado(entero.copy(area), {{&tinta, {20, 30}}})), 2);
}

} // namespace

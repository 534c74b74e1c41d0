// The real Abisora.scr on a private X server: where the show appears (the primary screen, the other
// screens in black, a preview window or a screen-saver daemon's window) and how it ends there.
#include "common/ServidorX.h"

#include "platform/settings.h"
#include "shared/wSSaver.h"

#include <QColor>
#include <QDir>
#include <QThread>

#include <cctype>
#include <ostream>

namespace {

// The bubbles background: pale blue, well apart from the white of the roots.
bool EsFondoDeBurbujas(QRgb p)
{
    return qBlue(p) >= qRed(p) + 12 && qRed(p) > 120;
}

double Proporcion(const QImage& imagen, const QRect& zona, const std::function<bool(QRgb)>& cumple)
{
    int si = 0, total = 0;
    for (int y = zona.top(); y <= zona.bottom(); y += 2)
        for (int x = zona.left(); x <= zona.right(); x += 2, ++total)
            si += cumple(imagen.pixel(x, y)) ? 1 : 0;
    return total ? double(si) / total : 0;
}

bool Blanco(QRgb p)
{
    return p == qRgb(255, 255, 255);
}
bool Negro(QRgb p)
{
    return p == qRgb(0, 0, 0);
}

class PantallaReal : public ::testing::Test
{
protected:
    QString Ajuste(const QString& nombre)
    {
        QString texto;
        Leer_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
        return texto;
    }
    // The show is up once the text area shows the bubbles.
    bool EsperarShow(ServidorX& x, const QRect& zona)
    {
        return ServidorX::Esperar([&] { return Proporcion(x.Captura(), zona, EsFondoDeBurbujas) > 0.6; });
    }
    Entorno entorno;
};

TEST_F(PantallaReal, ShowCoversThePrimaryScreenBlacksTheOtherAndEndsOnAKey)
{
    ServidorX x({{1024, 768}, {800, 600}});
    ASSERT_TRUE(x.Listo());
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno);
    ASSERT_TRUE(EsperarShow(x, QRect(400, 150, 500, 500)));
    const QImage principal = x.Captura(0);
    EXPECT_LT(Proporcion(principal, principal.rect(), Blanco), 0.01) << "the whole primary screen is covered";
    // The logo and the end of the top bar sit where the layout puts them.
    const QColor bandera(principal.pixel(640, 25));
    EXPECT_TRUE(bandera.red() > 180 && bandera.green() < 80) << "the red of the logo's flag";
    ASSERT_TRUE(ServidorX::Esperar([&] {
        const QImage otra = x.Captura(1);
        return Proporcion(otra, otra.rect(), Negro) == 1.0;
    })) << "the other screen is black";

    x.Xdotool({QStringLiteral("key"), QStringLiteral("a")});
    ASSERT_TRUE(abisora->waitForFinished(5000)) << "a key ends the show";
    EXPECT_EQ(abisora->exitCode(), 0);
    EXPECT_EQ(Ajuste(QStringLiteral("Fondo")), "0") << "the settings were written at unload";
    const QImage otra = x.Captura(1);
    EXPECT_EQ(Proporcion(otra, otra.rect(), Blanco), 1.0) << "the black cover has gone";
}

TEST_F(PantallaReal, FirstMouseMoveRecordsASmallOneEndsSpaceOnlyPauses)
{
    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("400")});
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno);
    ASSERT_TRUE(EsperarShow(x, QRect(400, 150, 500, 500)));

    x.Xdotool({QStringLiteral("keydown"), QStringLiteral("space")});
    EXPECT_FALSE(abisora->waitForFinished(1000)) << "holding space does not end the show";
    x.Xdotool({QStringLiteral("keyup"), QStringLiteral("space")});
    EXPECT_FALSE(abisora->waitForFinished(500));

    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("520"), QStringLiteral("420")});
    EXPECT_FALSE(abisora->waitForFinished(1000)) << "the first move only records the position";
    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("521"), QStringLiteral("420")});
    EXPECT_TRUE(abisora->waitForFinished(5000)) << "a move of one pixel after that ends the show";
}

// The display server composes the moving text over the window. When another window that covered part
// of the show goes away, the screen shows the text exactly where it was (the show is paused with the
// space bar held, so nothing moves in between).
TEST_F(PantallaReal, AfterAnotherWindowGoesTheTextIsBackWhereItWas)
{
    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("700")});
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno);
    const QRect zona(400, 150, 500, 500);
    ASSERT_TRUE(EsperarShow(x, zona));
    auto oscuro = [](QRgb p) { return qGray(p) < 80; };
    ASSERT_TRUE(ServidorX::Esperar([&] { return Proporcion(x.Captura(), zona, oscuro) > 0.003; }))
        << "the text rises into sight";

    x.Xdotool({QStringLiteral("keydown"), QStringLiteral("space")});
    QThread::msleep(300);
    const QImage antes = x.Captura();
    QProcess* tapa = x.Iniciar(
        QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("560x560+400+120"), QStringLiteral("Tapa")}, entorno);
    EXPECT_TRUE(ServidorX::Esperar([&] { return x.Captura() != antes; })) << "the other window shows";
    tapa->kill();
    tapa->waitForFinished(3000);
    QImage despues;
    EXPECT_TRUE(ServidorX::Esperar([&] { return (despues = x.Captura()) == antes; }, 3000))
        << "the text is back where it was";
    x.Xdotool({QStringLiteral("keyup"), QStringLiteral("space")});
    EXPECT_EQ(abisora->state(), QProcess::Running);
}

// The preview draws inside the window it is given, at that window's size, and nowhere else; when that
// window goes, the program unloads and ends.
TEST_F(PantallaReal, PreviewDrawsInsideItsWindowOnlyAndEndsWithIt)
{
    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    QProcess* anfitrion =
        x.Iniciar(QStringLiteral("xmessage"),
                  {QStringLiteral("-geometry"), QStringLiteral("304x224+200+150"), QStringLiteral("-bg"),
                   QStringLiteral("#ff8000"), QStringLiteral("-title"), QStringLiteral("anfitrion"),
                   QStringLiteral("vista")},
                  entorno, {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
    const auto [id, caja] = x.EsperarVentana(QStringLiteral("anfitrion"));
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(ServidorX::Esperar([&] { return x.Captura().pixel(caja.center()) == qRgb(255, 128, 0); }));
    const QImage antes = x.Captura();

    QProcess* abisora = x.Abisora({QStringLiteral("/p"), QString::number(id)}, entorno);
    const QRect area(caja.left() + caja.width() / 3, caja.top() + caja.height() / 4, caja.width() / 2,
                     caja.height() / 2);
    ASSERT_TRUE(EsperarShow(x, area)) << "the bubbles inside the preview window";
    const QImage despues = x.Captura();
    // Inside: the saver's window fills the host, to its right and bottom edges.
    EXPECT_GT(Proporcion(despues, QRect(caja.right() - 3, caja.top() + 40, 3, caja.height() - 80),
                         EsFondoDeBurbujas),
              0.8);
    EXPECT_GT(Proporcion(despues, QRect(caja.left() + 40, caja.bottom() - 1, caja.width() - 80, 1),
                         EsFondoDeBurbujas),
              0.5);
    // Outside: nothing changed.
    int cambiados = 0;
    for (int y = 0; y < antes.height(); y += 2)
        for (int x2 = 0; x2 < antes.width(); x2 += 2)
            if (!caja.adjusted(-2, -2, 2, 2).contains(x2, y) && antes.pixel(x2, y) != despues.pixel(x2, y))
                ++cambiados;
    EXPECT_EQ(cambiados, 0);
    // Input in the preview does not end it.
    x.Xdotool({QStringLiteral("mousemove"), QString::number(caja.center().x()),
               QString::number(caja.center().y())});
    x.Xdotool({QStringLiteral("mousemove"), QString::number(caja.center().x() + 9),
               QString::number(caja.center().y())});
    x.Xdotool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_FALSE(abisora->waitForFinished(1000));

    anfitrion->kill();
    ASSERT_TRUE(abisora->waitForFinished(5000)) << "the preview ends with its window";
    EXPECT_EQ(abisora->exitCode(), 0);
    EXPECT_EQ(Ajuste(QStringLiteral("TesvoActual")), "0") << "the settings were written at unload";
}

// The termination signal that arrives while the first tesvo loads (a large photo) unloads the
// window as every other way of ending does: the display settings are written, each as it was loaded or
// as the show left it, and the other values of the store stay.
TEST_F(PantallaReal, TermDuringTheFirstLoadWritesTheSettings)
{
    const QString carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
    QImage foto(5000, 4000, QImage::Format_RGB32);
    foto.fill(QColor(20, 120, 40));
    QDir().mkpath(carpeta + QStringLiteral("/htmtesvo"));
    ASSERT_TRUE(foto.save(carpeta + QStringLiteral("/htmtesvo/grande.jpg"), "JPG", 95));
    EscribirArchivo(carpeta + QStringLiteral("/htmtesvo/tesvo1.htm"),
                    "<html><body><img src=\"grande.jpg\"><h5>Uno</h5><p>Texto.</p><p>Fulvo Quenardi</p>"
                    "</body></html>");
    EscribirArchivo(
        carpeta + QStringLiteral("/Abisora.ini"),
        "[Principal]\r\nUltimo_Tesvo_Cacheado=1\r\n[Tesvo_001]\r\nArchivoHTML=\\htmtesvo\\tesvo1.htm\r\n");
    Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
    const std::map<QString, QString> guardados = {
        {"SizeLetra", "12"},        {"FontName", "Tahoma"}, {"FontBold", "TRUE"}, {"VelocMov", "15"},
        {"OrdenRotacion", "1"},     {"TesvoActual", "9"},   {"Fondo", "3"},       {"FondoTile", "FALSE"},
        {"ProxyName", "proxy.kvt"}, {"DLArchivos", "FALSE"}};
    for (const auto& [nombre, texto] : guardados)
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);

    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    // The sound starts as the tesvo's load begins; the signal goes as soon as the sound device has
    // written its file, while the photo is being decoded.
    const QString sonido = entorno.Raiz() + QStringLiteral("/sonido.raw");
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno,
                                  {{QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk")},
                                   {QStringLiteral("SDL_DISKAUDIOFILE"), sonido}});
    QElapsedTimer reloj;
    reloj.start();
    while (!QFile::exists(sonido) && reloj.elapsed() < 15000)
        QThread::msleep(2);
    ASSERT_TRUE(QFile::exists(sonido));
    abisora->terminate();
    ASSERT_TRUE(abisora->waitForFinished(10000));
    EXPECT_EQ(abisora->exitStatus(), QProcess::NormalExit);
    const std::map<QString, QString> esperados = {
        {"SizeLetra", "12"},          {"FontItalic", "FALSE"},   {"FontBold", "TRUE"},
        {"FontName", "Tahoma"},       {"TesvoAMostrar", "0"},    {"Rotacion", "0"},
        {"OrdenRotacion", "1"},       {"VelocMov", "15"},        {"Fondo", "3"},
        {"HabilitarSonidos", "TRUE"}, {"AgrandarFotos", "TRUE"}, {"FondoTile", "FALSE"},
        {"LimpiarFondo", "FALSE"},    {"TesvoActual", "1"},      {"ProxyName", "proxy.kvt"},
        {"DLArchivos", "FALSE"}};
    for (const auto& [nombre, texto] : esperados)
        EXPECT_EQ(Ajuste(nombre), texto) << nombre.toStdString();
}

// The size in kilobytes of the largest shared mapping of a process that holds a picture for the X
// server (the toolkit's window buffer is one of these).
qint64 Mayor_Mapeo_Compartido(qint64 pid)
{
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly))
        return -1;
    qint64 mayor = 0;
    bool compartido = false;
    for (const QByteArray& linea : smaps.readAll().split('\n')) {
        if (linea.contains("-") && (linea.contains("/memfd:") || linea.contains("SYSV")))
            compartido = true;
        else if (!linea.isEmpty() && std::isxdigit(static_cast<unsigned char>(linea[0])) &&
                 linea.contains('-'))
            compartido = false;
        if (compartido && linea.startsWith("Size:"))
            mayor = qMax(mayor, linea.mid(5).trimmed().split(' ').value(0).toLongLong());
    }
    return mayor;
}

// The show's window is drawn straight onto the screen: the program holds no picture of the whole
// window, and what changes at a new tesvo (its title) still reaches the screen.
TEST_F(PantallaReal, ShowHoldsNoPictureOfTheWholeWindowAndANewTesvoReachesTheScreen)
{
    const QString carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
    QDir().mkpath(carpeta + QStringLiteral("/htmtesvo"));
    for (const char* n : {"1", "2"})
        EscribirArchivo(carpeta + QStringLiteral("/htmtesvo/tesvo%1.htm").arg(n),
                        QByteArray("<html><body><h5>Titulo numero ") + n +
                            "</h5><p>Texto.</p><p>Fulvo Quenardi</p></body></html>");
    EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"),
                    "[Principal]\r\nUltimo_Tesvo_Cacheado=2\r\n[Tesvo_001]\r\nArchivoHTML=\\htmtesvo\\tesvo1."
                    "htm\r\n[Tesvo_002]\r\nArchivoHTML=\\htmtesvo\\tesvo2.htm\r\n");
    Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
    Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("OrdenRotacion"), QStringLiteral("1"));

    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    x.Xdotool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("700")});
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno);
    ASSERT_TRUE(EsperarShow(x, QRect(400, 150, 500, 500)));
    const QRect titulo(344, 50, 600, 60);
    auto oscuro = [](QRgb p) { return qGray(p) < 80; };
    ASSERT_TRUE(ServidorX::Esperar([&] { return Proporcion(x.Captura(), titulo, oscuro) > 0.01; }))
        << "the first tesvo's title is on the screen";
    const QImage antes = x.Captura().copy(titulo);

    x.Xdotool({QStringLiteral("key"), QStringLiteral("Next")});
    EXPECT_TRUE(ServidorX::Esperar([&] {
        const QImage ahora = x.Captura().copy(titulo);
        return ahora != antes && Proporcion(ahora, ahora.rect(), oscuro) > 0.01;
    })) << "the next tesvo's title replaces it on the screen";

    const qint64 pantallaKB = 1024 * 768 * 4 / 1024;
    const qint64 mayor = Mayor_Mapeo_Compartido(abisora->processId());
    ASSERT_GE(mayor, 0);
    EXPECT_LT(mayor, pantallaKB / 4) << "no shared picture of the whole window";
    abisora->terminate();
    EXPECT_TRUE(abisora->waitForFinished(5000));
}

// Of the pixels in `zona` that start a pair of columns (even x), the share whose right neighbour differs
// from them by more than `salto` in grey: 0 for a picture enlarged 2:1 from pixel copies, small for one
// enlarged smoothly, and large for text drawn at the screen's own resolution.
double Bordes_Dentro_De_Pares(const QImage& imagen, const QRect& zona, int salto)
{
    int bordes = 0, oscuros = 0;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left() & ~1; x + 1 <= zona.right(); x += 2) {
            const int a = qGray(imagen.pixel(x, y)), b = qGray(imagen.pixel(x + 1, y));
            if (std::min(a, b) < 100) {
                ++oscuros;
                bordes += std::abs(a - b) > salto ? 1 : 0;
            }
        }
    return oscuros ? double(bordes) / oscuros : 0;
}

struct CasoEscala
{
    const char* nombre;
    const char* factor; // QT_SCALE_FACTOR
    double escala;
};

void PrintTo(const CasoEscala& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Escalada : public PantallaReal, public ::testing::WithParamInterface<CasoEscala>
{
};

// On a scaled screen (a desktop at 150 % or 200 %) the layout of a 1024 x 768 screen fills the whole
// screen, and the moving text is drawn at the screen's own resolution, not enlarged.
TEST_P(Escalada, ShowFillsTheScaledScreenWithTextAtItsResolution)
{
    const CasoEscala& c = GetParam();
    const QSize tamano = QSizeF(QSizeF(1024, 768) * c.escala).toSize();
    ServidorX x({tamano});
    ASSERT_TRUE(x.Listo());
    x.Xdotool({QStringLiteral("mousemove"), QString::number(tamano.width() - 2),
               QString::number(tamano.height() - 2)});
    QProcess* abisora = x.Abisora({QStringLiteral("/s")}, entorno,
                                  {{QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(c.factor)}});
    auto escalado = [&](const QRect& r) {
        return QRectF(QPointF(r.topLeft()) * c.escala, QSizeF(r.size()) * c.escala).toRect();
    };
    const QRect area = escalado(QRect(400, 150, 500, 500));
    ASSERT_TRUE(EsperarShow(x, area)) << "the text area, scaled, shows the bubbles";
    const QImage pantalla = x.Captura();
    const QRect abajoDerecha(QPoint(tamano.width() / 2, tamano.height() / 2), tamano / 2);
    EXPECT_LT(Proporcion(pantalla, abajoDerecha, Negro), 0.2) << "the bottom-right quarter is not left black";
    const QColor bandera(pantalla.pixel(escalado(QRect(640, 25, 1, 1)).topLeft()));
    EXPECT_TRUE(bandera.red() > 180 && bandera.green() < 80) << "the logo's flag where the layout puts it";
    auto oscuro = [](QRgb p) { return qGray(p) < 80; };
    QImage texto;
    ASSERT_TRUE(ServidorX::Esperar([&] { return Proporcion(texto = x.Captura(), area, oscuro) > 0.01; }))
        << "the text rises into sight";
    EXPECT_GT(Bordes_Dentro_De_Pares(texto, area, 120), 0.1) << "text edges between the screen's own pixels";
    abisora->terminate();
    EXPECT_TRUE(abisora->waitForFinished(5000));
}

const CasoEscala kEscalas[] = {{"Doble", "2", 2.0}, {"UnoYMedio", "1.5", 1.5}};

INSTANTIATE_TEST_SUITE_P(Pantallas, Escalada, ::testing::ValuesIn(kEscalas),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoAnfitrion
{
    const char* nombre;
    bool porVariable; // XSCREENSAVER_WINDOW, else "-window-id" after the switch
};

void PrintTo(const CasoAnfitrion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Anfitrion : public PantallaReal, public ::testing::WithParamInterface<CasoAnfitrion>
{
};

// Under a screen-saver daemon the show draws inside the daemon's window at its size, leaves the other
// screens alone and input to the daemon, and ends when the daemon asks it to.
TEST_P(Anfitrion, ShowDrawsInsideTheDaemonsWindow)
{
    ServidorX x({{1024, 768}, {640, 480}});
    ASSERT_TRUE(x.Listo());
    x.Iniciar(QStringLiteral("xmessage"),
              {QStringLiteral("-geometry"), QStringLiteral("512x384+100+80"), QStringLiteral("-title"),
               QStringLiteral("demonio"), QStringLiteral("ventana")},
              entorno, {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
    const auto [id, caja] = x.EsperarVentana(QStringLiteral("demonio"));
    ASSERT_NE(id, 0u);
    const QString hex = QStringLiteral("0x") + QString::number(id, 16);
    QProcess* abisora =
        GetParam().porVariable
            ? x.Abisora({QStringLiteral("/s")}, entorno, {{QStringLiteral("XSCREENSAVER_WINDOW"), hex}})
            : x.Abisora({QStringLiteral("/s"), QStringLiteral("-window-id"), hex}, entorno);
    const QRect area(caja.left() + caja.width() / 3, caja.top() + caja.height() / 4, caja.width() / 2,
                     caja.height() / 2);
    ASSERT_TRUE(EsperarShow(x, area));
    const QImage principal = x.Captura();
    EXPECT_TRUE(Blanco(principal.pixel(50, 50)));
    EXPECT_TRUE(Blanco(principal.pixel(caja.right() + 20, caja.bottom() + 20)));
    EXPECT_GT(Proporcion(principal, QRect(caja.right() - 3, caja.top() + 40, 3, caja.height() - 80),
                         EsFondoDeBurbujas),
              0.8);
    const QImage otra = x.Captura(1);
    EXPECT_EQ(Proporcion(otra, otra.rect(), Blanco), 1.0) << "no black cover";

    x.Xdotool({QStringLiteral("mousemove"), QString::number(caja.center().x()),
               QString::number(caja.center().y())});
    x.Xdotool({QStringLiteral("key"), QStringLiteral("a")});
    x.Xdotool({QStringLiteral("mousemove"), QString::number(caja.center().x() + 9),
               QString::number(caja.center().y())});
    EXPECT_FALSE(abisora->waitForFinished(1000)) << "input belongs to the daemon";

    abisora->terminate();
    ASSERT_TRUE(abisora->waitForFinished(5000));
    EXPECT_EQ(abisora->exitStatus(), QProcess::NormalExit) << "the termination request unloads the window";
    EXPECT_EQ(abisora->exitCode(), 0);
    EXPECT_EQ(Ajuste(QStringLiteral("TesvoActual")), "0");
}

const CasoAnfitrion kAnfitriones[] = {{"Environment", true}, {"WindowIdSwitch", false}};

INSTANTIATE_TEST_SUITE_P(XScreensaver, Anfitrion, ::testing::ValuesIn(kAnfitriones),
                         [](const auto& info) { return info.param.nombre; });

} // namespace

// Makes every picture, icon and sound that the programs carry, from nothing but arithmetic, so that
// they can be made again at any time:
//
//     build/bin/generar_recursos resources
//
// writes the files into the given folder (the .qrc files there list them). The output depends only on
// this program: the random numbers come from a fixed seed, and no font is drawn.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Uniform numbers in [0, 1) from a generator whose sequence is fixed by the standard; the standard's
// distributions are not, so they are not used.
class Azar
{
public:
    explicit Azar(unsigned semilla) : motor_(semilla) {}
    double Uno() { return static_cast<double>(motor_() >> 5) / static_cast<double>(1u << 27); }
    double Entre(double a, double b) { return a + (b - a) * Uno(); }

private:
    std::mt19937 motor_;
};

bool Guardar(const QImage& imagen, const QString& ruta, const char* formato, int calidad = -1)
{
    if (!imagen.save(ruta, formato, calidad)) {
        std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(ruta));
        return false;
    }
    return true;
}

// A bubble: a pale disc, a darker rim and a small highlight at its upper left.
void Burbuja(QPainter& p, QPointF centro, double radio, const QColor& borde)
{
    QRadialGradient relleno(centro, radio);
    relleno.setColorAt(0.0, QColor(255, 255, 255, 40));
    relleno.setColorAt(0.8, QColor(255, 255, 255, 70));
    relleno.setColorAt(1.0, QColor(255, 255, 255, 150));
    p.setBrush(relleno);
    p.setPen(QPen(borde, std::max(0.8, radio / 6.0)));
    p.drawEllipse(centro, radio, radio);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(centro + QPointF(-radio * 0.35, -radio * 0.35), radio * 0.22, radio * 0.22);
}

// The bubbles background, 128 x 121: pale water with bubbles; it tiles without seams because both the
// light pattern and the bubbles wrap around the edges.
QImage Fondo_Burbujas()
{
    const int w = 128, h = 121;
    QImage imagen(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double luz = 0.5 + 0.25 * std::sin(2 * kPi * (x / double(w) + 2 * y / double(h))) +
                               0.25 * std::sin(2 * kPi * (2 * x / double(w) - y / double(h)));
            imagen.setPixelColor(x, y, QColor(int(196 + 22 * luz), int(226 + 16 * luz), int(240 + 10 * luz)));
        }
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    Azar azar(101);
    for (int i = 0; i < 14; ++i) {
        const QPointF c(azar.Entre(0, w), azar.Entre(0, h));
        const double r = azar.Entre(2.5, 9.0);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                Burbuja(p, c + QPointF(dx * w, dy * h), r, QColor(110, 160, 200, 200));
    }
    return imagen;
}

// The fixed background, 59 x 54, in the 16 colours of the classic display palette: a light sea-shell
// pattern that tiles.
QImage Fondo_Fijo()
{
    static const QRgb paleta[16] = {0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080,
                                    0xff008080, 0xffc0c0c0, 0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00,
                                    0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    const int w = 59, h = 54;
    QImage imagen(w, h, QImage::Format_Indexed8);
    imagen.setColorTable(QList<QRgb>(std::begin(paleta), std::end(paleta)));
    imagen.fill(15);
    // Rows of scallops: each cell is half a ring; alternate rows are shifted by half a cell.
    const double celdaX = w / 4.0, celdaY = h / 6.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int fila = int(y / celdaY);
            const double desplazamiento = (fila % 2) ? celdaX / 2 : 0;
            const double cx = std::fmod(x + desplazamiento, celdaX) - celdaX / 2;
            const double cy = y - fila * celdaY;
            const double d = std::hypot(cx, cy) / (celdaX / 2);
            if (d > 0.88 && d < 1.0)
                imagen.setPixel(x, y, 7); // light grey rim
            else if (d > 0.80 && d <= 0.88)
                imagen.setPixel(x, y, 14); // a thin cyan line inside it
        }
    return imagen;
}

// A Windows bitmap with 4 bits per pixel (the format of a 16-colour picture), written by hand because
// the picture writer only writes 8 and more bits per pixel.
QByteArray Bmp_16_Colores(const QImage& imagen)
{
    const int w = imagen.width(), h = imagen.height();
    const int bytesFila = ((w * 4 + 31) / 32) * 4;
    const int tamañoDatos = bytesFila * h;
    const int desplazamiento = 14 + 40 + 16 * 4;
    QByteArray datos(desplazamiento + tamañoDatos, '\0');
    auto* d = reinterpret_cast<uchar*>(datos.data());
    auto u16 = [&](int pos, quint16 v) { qToLittleEndian<quint16>(v, d + pos); };
    auto u32 = [&](int pos, quint32 v) { qToLittleEndian<quint32>(v, d + pos); };
    d[0] = 'B';
    d[1] = 'M';
    u32(2, datos.size());
    u32(10, desplazamiento);
    u32(14, 40);
    u32(18, w);
    u32(22, h);
    u16(26, 1);
    u16(28, 4);
    u32(34, tamañoDatos);
    u32(38, 3780);
    u32(42, 3780);
    u32(46, 16);
    u32(50, 16);
    for (int i = 0; i < 16; ++i) {
        const QRgb c = imagen.color(i);
        d[54 + 4 * i] = qBlue(c);
        d[55 + 4 * i] = qGreen(c);
        d[56 + 4 * i] = qRed(c);
    }
    for (int y = 0; y < h; ++y) {
        uchar* fila = d + desplazamiento + (h - 1 - y) * bytesFila;
        for (int x = 0; x < w; ++x) {
            const uchar indice = imagen.pixelIndex(x, y) & 0x0f;
            fila[x / 2] |= (x % 2) ? indice : uchar(indice << 4);
        }
    }
    return datos;
}

// The yellow of a diving tank, lit from above, between the heights `arriba` and `abajo`.
QLinearGradient Pintura_Tanque(double arriba, double abajo)
{
    QLinearGradient brillo(0, arriba, 0, abajo);
    brillo.setColorAt(0.0, QColor(255, 236, 120));
    brillo.setColorAt(0.35, QColor(250, 204, 30));
    brillo.setColorAt(1.0, QColor(170, 120, 0));
    return brillo;
}

// The left end of a bar, 17 x 44: the rounded bottom of a yellow diving tank, seen from the side.
QImage Barra_Izquierda()
{
    QImage imagen(17, 44, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath casco;
    casco.moveTo(17, 4);
    casco.cubicTo(3, 4, 1, 14, 1, 24);
    casco.cubicTo(1, 34, 3, 43, 17, 43);
    casco.closeSubpath();
    p.setBrush(Pintura_Tanque(4, 43));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(casco);
    return imagen;
}

// The right end of a bar, 47 x 42: the shoulder of the tank, its valve and the valve's hand wheel.
QImage Barra_Derecha()
{
    QImage imagen(47, 42, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath hombro;
    hombro.moveTo(0, 2);
    hombro.lineTo(12, 2);
    hombro.cubicTo(24, 2, 28, 12, 28, 22);
    hombro.cubicTo(28, 32, 24, 41, 12, 41);
    hombro.lineTo(0, 41);
    hombro.closeSubpath();
    p.setBrush(Pintura_Tanque(2, 41));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawPath(hombro);
    QLinearGradient metal(0, 14, 0, 30);
    metal.setColorAt(0.0, QColor(235, 235, 240));
    metal.setColorAt(0.5, QColor(150, 150, 160));
    metal.setColorAt(1.0, QColor(90, 90, 100));
    p.setBrush(metal);
    p.drawRect(QRectF(27, 16, 10, 12));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(QRectF(37, 9, 8, 26), 2.5, 2.5);
    return imagen;
}

// The organisation's logo, 128 x 128: the diver-down flag (red with a white diagonal) inside a blue
// ring with waves.
QImage Logo_KVT()
{
    QImage imagen(128, 128, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 140));
    p.drawEllipse(QPointF(64, 64), 62, 62);
    p.setBrush(QColor(235, 245, 255));
    p.drawEllipse(QPointF(64, 64), 52, 52);
    QPainterPath ola;
    ola.moveTo(12, 92);
    for (int i = 0; i <= 104; ++i)
        ola.lineTo(12 + i, 92 + 4 * std::sin(i / 104.0 * 4 * kPi));
    ola.lineTo(116, 128);
    ola.lineTo(12, 128);
    ola.closeSubpath();
    QPainterPath circulo;
    circulo.addEllipse(QPointF(64, 64), 52, 52);
    p.setBrush(QColor(40, 130, 200));
    p.drawPath(ola.intersected(circulo));
    const QRectF bandera(36, 30, 56, 44);
    p.setBrush(QColor(210, 20, 30));
    p.drawRect(bandera);
    QPainterPath diagonal;
    diagonal.moveTo(bandera.left(), bandera.top());
    diagonal.lineTo(bandera.left() + 12, bandera.top());
    diagonal.lineTo(bandera.right(), bandera.bottom() - 10);
    diagonal.lineTo(bandera.right(), bandera.bottom());
    diagonal.lineTo(bandera.right() - 12, bandera.bottom());
    diagonal.lineTo(bandera.left(), bandera.top() + 10);
    diagonal.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(diagonal);
    p.setBrush(QColor(60, 40, 20));
    p.drawRect(QRectF(32, 28, 4, 58));
    return imagen;
}

void Pez(QPainter& p, QPointF c, double largo, const QColor& color, bool haciaIzquierda)
{
    p.save();
    p.translate(c);
    if (haciaIzquierda)
        p.scale(-1, 1);
    QPainterPath cuerpo;
    cuerpo.moveTo(largo / 2, 0);
    cuerpo.cubicTo(largo / 4, -largo / 3, -largo / 4, -largo / 3, -largo / 2.6, 0);
    cuerpo.cubicTo(-largo / 4, largo / 3, largo / 4, largo / 3, largo / 2, 0);
    QPainterPath cola;
    cola.moveTo(-largo / 2.8, 0);
    cola.lineTo(-largo / 1.6, -largo / 4);
    cola.lineTo(-largo / 1.6, largo / 4);
    cola.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(cuerpo.united(cola));
    p.setBrush(QColor(20, 20, 30));
    p.drawEllipse(QPointF(largo / 4, -largo / 14), largo / 22, largo / 22);
    p.restore();
}

// The stock photo, 400 x 400: an underwater scene with light rays, a sandy floor, a reef, fish and
// bubbles.
QImage Foto_De_Stock()
{
    const int lado = 400;
    QImage imagen(lado, lado, QImage::Format_RGB32);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient agua(0, 0, 0, lado);
    agua.setColorAt(0.0, QColor(60, 170, 220));
    agua.setColorAt(0.6, QColor(10, 90, 150));
    agua.setColorAt(1.0, QColor(5, 45, 90));
    p.fillRect(imagen.rect(), agua);
    Azar azar(7);
    for (int i = 0; i < 7; ++i) {
        const double x = azar.Entre(0, lado), ancho = azar.Entre(15, 40);
        QLinearGradient rayo(0, 0, 0, lado * 0.8);
        rayo.setColorAt(0.0, QColor(255, 255, 230, 90));
        rayo.setColorAt(1.0, QColor(255, 255, 230, 0));
        QPainterPath haz;
        haz.moveTo(x, 0);
        haz.lineTo(x + ancho, 0);
        haz.lineTo(x + ancho * 2.5 + 60, lado * 0.8);
        haz.lineTo(x + 60, lado * 0.8);
        haz.closeSubpath();
        p.fillPath(haz, rayo);
    }
    QPainterPath arena;
    arena.moveTo(0, 330);
    arena.cubicTo(120, 300, 250, 350, 400, 315);
    arena.lineTo(400, 400);
    arena.lineTo(0, 400);
    arena.closeSubpath();
    QLinearGradient tono(0, 300, 0, 400);
    tono.setColorAt(0.0, QColor(220, 200, 140));
    tono.setColorAt(1.0, QColor(150, 125, 80));
    p.fillPath(arena, tono);
    // Coral: branching strokes that get thinner.
    std::function<void(QPointF, double, double, int)> rama = [&](QPointF a, double angulo, double largo,
                                                                 int nivel) {
        const QPointF b = a + QPointF(std::cos(angulo) * largo, -std::sin(angulo) * largo);
        p.setPen(QPen(QColor(230, 90, 80), 2 + nivel * 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        if (nivel > 0) {
            rama(b, angulo + azar.Entre(0.2, 0.6), largo * 0.72, nivel - 1);
            rama(b, angulo - azar.Entre(0.2, 0.6), largo * 0.72, nivel - 1);
        }
    };
    rama(QPointF(90, 335), kPi / 2, 40, 4);
    rama(QPointF(300, 325), kPi / 2 + 0.2, 32, 3);
    Pez(p, QPointF(250, 150), 70, QColor(255, 150, 30), true);
    Pez(p, QPointF(150, 230), 48, QColor(250, 220, 60), false);
    Pez(p, QPointF(320, 250), 40, QColor(255, 120, 160), true);
    for (int i = 0; i < 12; ++i) {
        const double r = azar.Entre(3, 9);
        Burbuja(p, QPointF(azar.Entre(40, 120), azar.Entre(20, 280)), r, QColor(200, 230, 255, 220));
    }
    return imagen;
}

// A program icon: a rounded blue square with the sea at its foot and a sign of the program on top.
QImage Icono(int lado, int programa)
{
    QImage imagen(lado, lado, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(lado / 64.0, lado / 64.0);
    QLinearGradient agua(0, 0, 0, 64);
    agua.setColorAt(0.0, QColor(70, 180, 230));
    agua.setColorAt(1.0, QColor(0, 60, 130));
    p.setPen(Qt::NoPen);
    p.setBrush(agua);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QPainterPath ola;
    ola.moveTo(2, 46);
    for (int i = 0; i <= 60; ++i)
        ola.lineTo(2 + i, 46 + 3 * std::sin(i / 60.0 * 4 * kPi));
    ola.lineTo(62, 62);
    ola.lineTo(2, 62);
    ola.closeSubpath();
    QPainterPath marco;
    marco.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(QColor(0, 40, 90));
    p.drawPath(ola.intersected(marco));
    if (programa == 0) { // the screen saver: rising bubbles
        Burbuja(p, QPointF(22, 36), 8, QColor(230, 245, 255));
        Burbuja(p, QPointF(38, 22), 6, QColor(230, 245, 255));
        Burbuja(p, QPointF(30, 10), 4, QColor(230, 245, 255));
    } else if (programa == 1) { // the downloader: an arrow coming down into the sea
        QPainterPath flecha;
        flecha.moveTo(26, 8);
        flecha.lineTo(38, 8);
        flecha.lineTo(38, 28);
        flecha.lineTo(47, 28);
        flecha.lineTo(32, 44);
        flecha.lineTo(17, 28);
        flecha.lineTo(26, 28);
        flecha.closeSubpath();
        p.setBrush(QColor(255, 220, 60));
        p.setPen(QPen(QColor(60, 40, 0), 1.5));
        p.drawPath(flecha);
    } else { // the installer: a box
        p.setPen(QPen(QColor(60, 40, 0), 1.5));
        p.setBrush(QColor(210, 160, 90));
        p.drawRect(QRectF(16, 20, 32, 24));
        p.setBrush(QColor(235, 195, 120));
        QPolygonF tapa({QPointF(16, 20), QPointF(24, 10), QPointF(56, 10), QPointF(48, 20)});
        p.drawPolygon(tapa);
    }
    return imagen;
}

// The bubbling sound: a RIFF/WAVE image of exactly 18,016 bytes holding 8-bit mono PCM at 8,000
// samples per second (17,972 samples, about 2.2 s). Each bubble is a short tone whose pitch rises as
// it fades, which is how a bubble leaving the water sounds.
QByteArray Sonido_Burbujas()
{
    const int tasa = 8000, muestras = 18016 - 44;
    std::vector<double> senal(muestras, 0.0);
    Azar azar(2024);
    double inicio = 0.0;
    while (inicio < 1.95) {
        const double f0 = azar.Entre(500, 1400), amplitud = azar.Entre(0.3, 1.0);
        const double caida = azar.Entre(0.015, 0.045), subida = azar.Entre(4.0, 10.0);
        const int desde = int(inicio * tasa);
        double fase = 0.0;
        for (int i = desde; i < muestras && i < desde + int(caida * 6 * tasa); ++i) {
            const double t = (i - desde) / double(tasa);
            fase += 2 * kPi * f0 * (1 + subida * t) / tasa;
            const double ataque = std::min(1.0, t / 0.002);
            senal[i] += amplitud * ataque * std::exp(-t / caida) * std::sin(fase);
        }
        inicio += azar.Entre(0.03, 0.16);
    }
    double maximo = 1e-9;
    for (double v : senal)
        maximo = std::max(maximo, std::abs(v));
    QByteArray datos(44 + muestras, '\0');
    auto* d = reinterpret_cast<uchar*>(datos.data());
    std::memcpy(d, "RIFF", 4);
    qToLittleEndian<quint32>(datos.size() - 8, d + 4);
    std::memcpy(d + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, d + 16);
    qToLittleEndian<quint16>(1, d + 20); // PCM
    qToLittleEndian<quint16>(1, d + 22); // mono
    qToLittleEndian<quint32>(tasa, d + 24);
    qToLittleEndian<quint32>(tasa, d + 28); // bytes per second
    qToLittleEndian<quint16>(1, d + 32);    // bytes per sample frame
    qToLittleEndian<quint16>(8, d + 34);
    std::memcpy(d + 36, "data", 4);
    qToLittleEndian<quint32>(muestras, d + 40);
    // The last 20 ms fade out so that the sound ends without a click.
    for (int i = 0; i < muestras; ++i) {
        const double final = std::min(1.0, (muestras - i) / (0.02 * tasa));
        d[44 + i] = uchar(std::lround(128 + 110 * final * senal[i] / maximo));
    }
    return datos;
}

bool Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || archivo.write(datos) != datos.size()) {
        std::fprintf(stderr, "no se pudo escribir %s\n", qPrintable(ruta));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "uso: %s CARPETA\n", argv[0]);
        return 2;
    }
    const QDir destino(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(destino.filePath(QStringLiteral("salvapantallas")));
    QDir().mkpath(destino.filePath(QStringLiteral("iconos")));
    auto ruta = [&](const char* nombre) { return destino.filePath(QString::fromLatin1(nombre)); };
    bool ok = true;
    ok &= Guardar(Fondo_Burbujas(), ruta("salvapantallas/gotasc.jpg"), "JPG", 92);
    ok &= Escribir(ruta("salvapantallas/fondofijo.bmp"), Bmp_16_Colores(Fondo_Fijo()));
    ok &= Guardar(Barra_Izquierda(), ruta("salvapantallas/barratanque_izq.png"), "PNG");
    ok &= Guardar(Barra_Derecha(), ruta("salvapantallas/barratanque_der.png"), "PNG");
    ok &= Guardar(Logo_KVT(), ruta("salvapantallas/logokvt.png"), "PNG");
    ok &= Guardar(Foto_De_Stock(), ruta("salvapantallas/fulvo.jpg"), "JPG", 90);
    ok &= Escribir(ruta("salvapantallas/burbujas.wav"), Sonido_Burbujas());
    const char* programas[] = {"abisora", "halvex", "instalador"};
    for (int programa = 0; programa < 3; ++programa)
        for (int lado : {16, 32, 48, 256})
            ok &= Guardar(
                Icono(lado, programa),
                destino.filePath(
                    QStringLiteral("iconos/%1-%2.png").arg(QLatin1String(programas[programa])).arg(lado)),
                "PNG");
    return ok ? 0 : 1;
}

// What composing the moving text costs the X server: a full-screen window with a text area of
// realistic lines of black text over a picture, each frame one pixel higher than the one before,
// composed as the show composes a step. Run on a private Xvfb whose process number is given, so that
// the X server's CPU time can be read:
//
//   bench_composicion <X server pid> [frames] [width x height]
//
// With ABISORA_FONDO_ENTERO=1 the background is kept for the whole window, as the show keeps it.
// Prints the X server's and this program's CPU time per frame in microseconds.
#include "platform/linux/conexion_x11.h"
#include "platform/windowing.h"
#include "platform/windowing_composicion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// CPU time of a process in seconds (user + system), from /proc.
double Cpu_Proceso(const QString& pid)
{
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!estado.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = estado.readAll().split(' ');
    if (campos.size() < 15)
        return 0;
    return (campos[13].toDouble() + campos[14].toDouble()) / sysconf(_SC_CLK_TCK);
}

double Cpu_Propia()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_utime.tv_sec + uso.ru_utime.tv_usec / 1e6 + uso.ru_stime.tv_sec +
           uso.ru_stime.tv_usec / 1e6;
}

QImage Fondo(QSize tamano)
{
    QImage imagen(tamano, QImage::Format_RGB32);
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            imagen.setPixel(x, y, qRgb(150 + x % 90, 190 + y % 60, 230 - (x + y) % 40));
    return imagen;
}

// One line of black text, cut to its ink as the show keeps it.
QImage Renglon(int ancho, int alto, int n)
{
    QImage imagen(ancho, alto, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    QFont fuente(QStringLiteral("Comic Sans MS"));
    fuente.setPixelSize(alto * 3 / 4);
    pintor.setFont(fuente);
    pintor.setPen(Qt::black);
    QString texto;
    while (texto.size() < 400)
        texto +=
            QStringLiteral("La morena pasa el día escondida en una grieta, con la cabeza afuera %1 ").arg(n);
    pintor.drawText(QRect(0, 0, ancho, alto), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texto);
    return imagen;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "bench_composicion <X server pid> [frames] [width x height]\n");
        return 2;
    }
    const QString servidorX = QString::fromLatin1(argv[1]);
    const int cuadros = argc > 2 ? std::atoi(argv[2]) : 500;
    QSize pantalla(1920, 1080);
    if (argc > 3) {
        const QList<QByteArray> partes = QByteArray(argv[3]).split('x');
        if (partes.size() == 2)
            pantalla = QSize(partes[0].toInt(), partes[1].toInt());
    }
    QWidget ventana;
    ventana.setGeometry(QRect(QPoint(0, 0), pantalla));
    ventana.show();
    QElapsedTimer espera;
    espera.start();
    while (!(ventana.windowHandle() && ventana.windowHandle()->isExposed()) && espera.elapsed() < 5000)
        app.processEvents(QEventLoop::AllEvents, 50);
    // The show's text area: from 120/768 of the height to 60/768 above the bottom, 360/1024 of the
    // width from the left to 60/1024 from the right; lines of text 1/24 of the height.
    const QRect area(pantalla.width() * 360 / 1024, pantalla.height() * 120 / 768,
                     pantalla.width() * (1024 - 420) / 1024, pantalla.height() * (768 - 180) / 768);
    auto servidor = platform::Composicion::Crear(&ventana);
    if (std::strcmp(servidor->Nombre(), "X11 RENDER") != 0) {
        std::fprintf(stderr, "the display cannot compose frames\n");
        return 1;
    }
    servidor->PonerArea(area);
    // ABISORA_FONDO_ENTERO=1: the background kept for the whole window, as the show keeps it, and the
    // frames composed from its part under the area.
    if (qEnvironmentVariableIntValue("ABISORA_FONDO_ENTERO"))
        servidor->PonerFondo(servidor->Guardar(Fondo(pantalla + QSize(1, 1))), area.topLeft(), Qt::white);
    else
        servidor->PonerFondo(servidor->Guardar(Fondo(area.size())), QPoint(0, 0), Qt::white);
    const int alto = qMax(8, pantalla.height() / 24);
    std::vector<quint32> tintas;
    std::vector<QSize> tamanos;
    for (int n = 0; n < 40; ++n) {
        // Every fourth line is blank, as between paragraphs.
        const QImage r = n % 4 == 3 ? QImage() : Renglon(area.width(), alto, n);
        tintas.push_back(r.isNull() ? 0 : servidor->AgregarTinta(r));
        tamanos.push_back(r.size());
    }
    auto colocadas = [&](int y) {
        std::vector<platform::Composicion::TintaColocada> lista;
        QRegion ocupada;
        for (size_t n = 0; n < tintas.size(); ++n) {
            const QPoint lugar(0, y + int(n) * alto);
            if (!tintas[n] || lugar.y() + alto < 0 || lugar.y() > area.height())
                continue;
            lista.push_back({tintas[n], lugar});
            ocupada += QRect(lugar, tamanos[n]);
        }
        return std::pair{lista, ocupada};
    };
    servidor->Componer(QRect(QPoint(0, 0), area.size()), colocadas(0).first);
    platform::RectanguloCliente(ventana.winId()); // one round trip: the server has done it all
    const double x0 = Cpu_Proceso(servidorX), p0 = Cpu_Propia();
    const auto t0 = std::chrono::steady_clock::now();
    QRegion antes = colocadas(0).second;
    for (int i = 1; i <= cuadros; ++i) {
        const auto [lista, ocupada] = colocadas(-(i % (alto * 8)));
        servidor->Componer(antes + ocupada, lista);
        antes = ocupada;
        // The show composes one frame a step; waiting for each keeps the server's queue as short.
        if (i % 10 == 0)
            platform::RectanguloCliente(ventana.winId());
    }
    platform::RectanguloCliente(ventana.winId());
    const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double x = Cpu_Proceso(servidorX) - x0, p = Cpu_Propia() - p0;
    std::printf("%dx%d, %d frames in %.2f s: X server %.0f us, program %.0f us per frame\n", pantalla.width(),
                pantalla.height(), cuadros, segundos, x * 1e6 / cuadros, p * 1e6 / cuadros);
    return 0;
}

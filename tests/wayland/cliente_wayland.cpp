// A Wayland client for the tests, on the compositor named by WAYLAND_DISPLAY, driven by lines on its
// standard input; it answers each line with one line on its standard output:
//   inhibir         shows a window that holds idleness off (idle-inhibit-unstable-v1) -> "inhibiendo"
//   mover DX DY     moves the pointer through the compositor's fake input (org_kde_kwin_fake_input)
//   tecla CODIGO    presses and releases a key (Linux key code) the same way
// The answer to an input line is the time just before the event was sent, in the clock of libwayland's
// trace (real-time microseconds kept to 32 bits), or "no" when the compositor does not offer that
// interface.
#include "fake-input-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QSocketNotifier>
#include <QTextStream>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {

struct Globales
{
    org_kde_kwin_fake_input* falsa = nullptr;
    zwp_idle_inhibit_manager_v1* inhibidor = nullptr;
};

void Global(void* datos, wl_registry* registro, uint32_t nombre, const char* interfaz, uint32_t version)
{
    auto* g = static_cast<Globales*>(datos);
    if (std::strcmp(interfaz, org_kde_kwin_fake_input_interface.name) == 0)
        g->falsa = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registro, nombre, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
    else if (std::strcmp(interfaz, zwp_idle_inhibit_manager_v1_interface.name) == 0)
        g->inhibidor = static_cast<zwp_idle_inhibit_manager_v1*>(
            wl_registry_bind(registro, nombre, &zwp_idle_inhibit_manager_v1_interface, 1));
}
void Quitado(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistro = {Global, Quitado};

quint32 RelojDeTraza()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<quint32>(quint64(t.tv_sec) * 1000000 + quint64(t.tv_nsec) / 1000);
}

class Ventana : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(40, 120, 40));
    }
};

void Responder(const QByteArray& linea)
{
    std::fputs(linea.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "wayland");
    QGuiApplication app(argc, argv);
    auto* display = static_cast<wl_display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    Globales g;
    wl_registry* registro = wl_display_get_registry(display);
    wl_registry_add_listener(registro, &kRegistro, &g);
    wl_display_roundtrip(display);
    if (g.falsa)
        org_kde_kwin_fake_input_authenticate(g.falsa, "pruebas de Abisora", "entrada de prueba");

    Ventana ventana;
    zwp_idle_inhibitor_v1* inhibicion = nullptr;
    QSocketNotifier entrada(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&entrada, &QSocketNotifier::activated, [&] {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, stdin)) {
            QCoreApplication::exit(0);
            return;
        }
        const QList<QByteArray> partes = QByteArray(buffer).simplified().split(' ');
        const QByteArray orden = partes.value(0);
        if (orden == "inhibir") {
            if (!g.inhibidor)
                return Responder("no");
            ventana.resize(200, 150);
            ventana.show();
            while (!ventana.isExposed())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            auto* superficie = static_cast<wl_surface*>(
                QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", &ventana));
            inhibicion = zwp_idle_inhibit_manager_v1_create_inhibitor(g.inhibidor, superficie);
            wl_display_roundtrip(display);
            return Responder("inhibiendo");
        }
        if (!g.falsa)
            return Responder("no");
        const quint32 antes = RelojDeTraza();
        if (orden == "mover") {
            org_kde_kwin_fake_input_pointer_motion(g.falsa, wl_fixed_from_int(partes.value(1).toInt()),
                                                   wl_fixed_from_int(partes.value(2).toInt()));
        } else if (orden == "tecla") {
            const uint32_t codigo = partes.value(1).toUInt();
            org_kde_kwin_fake_input_keyboard_key(g.falsa, codigo, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(g.falsa, codigo, WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        wl_display_flush(display);
        Responder(QByteArray::number(antes));
    });
    const int resultado = app.exec();
    if (inhibicion)
        zwp_idle_inhibitor_v1_destroy(inhibicion);
    return resultado;
}

#include "platform/windowing.h"
#include "platform/linux/conexion_x11.h"
#include "platform/windowing_sistema.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

xcb_connection_t* ConexionX11()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Qt reports 0 x 0 for a foreign window, so its size is asked of the X server, in the screen's pixels,
// and given in Qt's (fewer on a scaled screen), as the windows of this program are placed.
Rectangulo RectanguloCliente(quintptr ventana)
{
    Rectangulo r;
    xcb_connection_t* conexion = ConexionX11();
    if (!conexion || ventana == 0 || ventana > 0xFFFFFFFFu)
        return r;
    const auto cookie = xcb_get_geometry(conexion, static_cast<xcb_drawable_t>(ventana));
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* respuesta = xcb_get_geometry_reply(conexion, cookie, &error);
    if (respuesta) {
        const QScreen* pantalla = QGuiApplication::primaryScreen();
        const qreal escala = pantalla ? pantalla->devicePixelRatio() : 1.0;
        r.Right = qCeil(respuesta->width / escala);
        r.Bottom = qCeil(respuesta->height / escala);
        free(respuesta);
    }
    free(error);
    return r;
}

// Only a window the X server knows, with a size, can hold the preview.
bool ventanas::EsVentanaAnfitriona(quintptr ventana)
{
    const Rectangulo r = RectanguloCliente(ventana);
    return ConexionX11() && (r.Right != 0 || r.Bottom != 0);
}

void MostrarPreparada(QWidget* ventana)
{
    if (ventana->windowHandle() && ventana->windowHandle()->parent()) {
        ventana->show();
        return;
    }
    // A full-screen window is put above panels and docks by window managers that keep them on top.
    const QScreen* pantalla = ventana->screen();
    if (pantalla && pantalla->geometry() == ventana->geometry())
        ventana->showFullScreen();
    else
        ventana->show();
    ventana->raise();
    ventana->activateWindow();
}

Qt::WindowFlags BanderasDialogo()
{
    return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void MostrarDialogo(QWidget* dialogo, quintptr /*dueno*/)
{
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
}

void QuitarDePantalla(QWidget* ventana)
{
    if (!ventana)
        return;
    ventana->hide();
    // The unmap request waits in the connection's buffer until the event loop runs again; flushed
    // here, the server takes the window away while the program still winds down.
    if (xcb_connection_t* conexion = ConexionX11())
        xcb_flush(conexion);
}

namespace {

// Watches foreign windows for their destruction.
class VigiaVentanas : public QAbstractNativeEventFilter
{
public:
    std::vector<std::pair<xcb_window_t, std::function<void()>>> vigiladas;

    bool nativeEventFilter(const QByteArray& tipo, void* mensaje, qintptr*) override
    {
        if (tipo != "xcb_generic_event_t")
            return false;
        const auto* evento = static_cast<xcb_generic_event_t*>(mensaje);
        if ((evento->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destruida = reinterpret_cast<const xcb_destroy_notify_event_t*>(evento);
        for (auto it = vigiladas.begin(); it != vigiladas.end(); ++it) {
            if (it->first == destruida->window) {
                // Called after the event has been handled, since the function may end the program.
                QTimer::singleShot(0, qApp, it->second);
                vigiladas.erase(it);
                break;
            }
        }
        return false;
    }
};

VigiaVentanas* Vigia()
{
    static VigiaVentanas* vigia = [] {
        auto* v = new VigiaVentanas;
        qApp->installNativeEventFilter(v);
        return v;
    }();
    return vigia;
}

int tuberiaSenales[2] = {-1, -1};
std::function<void()> funcionCierre;

void AlRecibirSenal(int)
{
    const char uno = 1;
    [[maybe_unused]] const auto escritos = ::write(tuberiaSenales[1], &uno, 1);
}

// The number of the X screen named by DISPLAY (":0.1" is screen 1), which is the primary one.
int NumeroPantallaX()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dosPuntos = display.lastIndexOf(':');
    const qsizetype punto = display.lastIndexOf('.');
    return punto > dosPuntos ? display.mid(punto + 1).toInt() : 0;
}

xcb_screen_t* PantallaXPrincipal(xcb_connection_t* conexion)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conexion));
    for (int n = NumeroPantallaX(); n > 0 && it.rem > 1; --n)
        xcb_screen_next(&it);
    return it.data;
}

} // namespace

void VigilarVentanaAjena(quintptr ventana, std::function<void()> alDesaparecer)
{
    xcb_connection_t* conexion = ConexionX11();
    if (!conexion || ventana == 0 || ventana > 0xFFFFFFFFu || !qApp)
        return;
    const auto id = static_cast<xcb_window_t>(ventana);
    // Adds structure events to whatever this program already asked of that window.
    xcb_get_window_attributes_reply_t* atributos =
        xcb_get_window_attributes_reply(conexion, xcb_get_window_attributes(conexion, id), nullptr);
    if (!atributos)
        return;
    const uint32_t mascara = atributos->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    free(atributos);
    Vigia()->vigiladas.emplace_back(id, std::move(alDesaparecer));
    xcb_change_window_attributes(conexion, id, XCB_CW_EVENT_MASK, &mascara);
    xcb_flush(conexion);
}

void AlPedirCierre(std::function<void()> alPedirCierre)
{
    funcionCierre = std::move(alPedirCierre);
    if (tuberiaSenales[0] >= 0 || !qApp)
        return;
    if (::pipe2(tuberiaSenales, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* aviso = new QSocketNotifier(tuberiaSenales[0], QSocketNotifier::Read, qApp);
    QObject::connect(aviso, &QSocketNotifier::activated, qApp, [] {
        char basura[16];
        while (::read(tuberiaSenales[0], basura, sizeof basura) > 0) {
        }
        if (funcionCierre)
            funcionCierre();
    });
    struct sigaction accion = {};
    accion.sa_handler = AlRecibirSenal;
    sigemptyset(&accion.sa_mask);
    accion.sa_flags = SA_RESTART;
    for (int senal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(senal, &accion, nullptr);
}

int BitsPorPixel()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    return pantalla ? pantalla->depth() : 32;
}

void PintarNegro(quintptr ventana, int ancho, int alto)
{
    xcb_connection_t* conexion = ConexionX11();
    if (!conexion || ancho <= 0 || alto <= 0 || ventana > 0xFFFFFFFFu)
        return;
    const xcb_screen_t* pantalla = PantallaXPrincipal(conexion);
    if (!pantalla)
        return;
    const xcb_window_t destino = ventana ? static_cast<xcb_window_t>(ventana) : pantalla->root;
    const xcb_gcontext_t gc = xcb_generate_id(conexion);
    // The drawing includes the windows inside the target, as painting on the whole screen does.
    const uint32_t valores[] = {pantalla->black_pixel, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
    xcb_create_gc(conexion, gc, destino, XCB_GC_FOREGROUND | XCB_GC_SUBWINDOW_MODE, valores);
    const xcb_rectangle_t rectangulo = {0, 0, static_cast<uint16_t>(std::min(ancho + 1, 65535)),
                                        static_cast<uint16_t>(std::min(alto + 1, 65535))};
    xcb_poly_fill_rectangle(conexion, destino, gc, 1, &rectangulo);
    xcb_free_gc(conexion, gc);
    xcb_flush(conexion);
}

} // namespace platform

#include "platform/windowing.h"
#include "platform/windowing_composicion.h"
#include "platform/windowing_sistema.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <windows.h>

#include <vector>

namespace platform {

namespace {
HWND Ventana(quintptr numero)
{
    return reinterpret_cast<HWND>(numero);
}
} // namespace

Rectangulo RectanguloCliente(quintptr ventana)
{
    Rectangulo r;
    RECT cliente = {};
    if (ventana == 0 || !::IsWindow(Ventana(ventana)) || !::GetClientRect(Ventana(ventana), &cliente))
        return r;
    // In the screen's pixels; given in Qt's (fewer on a scaled screen), as this program's windows are placed.
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const qreal escala = pantalla ? pantalla->devicePixelRatio() : 1.0;
    r.Right = qCeil(cliente.right / escala);
    r.Bottom = qCeil(cliente.bottom / escala);
    return r;
}

bool ventanas::EsVentanaAnfitriona(quintptr ventana)
{
    return ::IsWindow(Ventana(ventana));
}

void MostrarPreparada(QWidget* ventana)
{
    ventana->show();
    if (ventana->windowHandle() && ventana->windowHandle()->parent())
        return;
    // HWND_TOPMOST as well as Qt's flag: the show must cover the task bar.
    ::SetWindowPos(reinterpret_cast<HWND>(ventana->winId()), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE);
    ventana->raise();
    ventana->activateWindow();
}

Qt::WindowFlags BanderasDialogo()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void MostrarDialogo(QWidget* dialogo, quintptr dueno)
{
    dialogo->show();
    const HWND propia = reinterpret_cast<HWND>(dialogo->winId());
    // The owner is set on the shown window: Qt sets a top-level window's owner from its transient
    // parent when it shows it, and a window of another program is never one.
    if (dueno != 0 && ::IsWindow(Ventana(dueno)) && Ventana(dueno) != propia)
        ::SetWindowLongPtrA(propia, GWLP_HWNDPARENT, static_cast<LONG_PTR>(dueno));
    dialogo->raise();
    dialogo->activateWindow();
    ::SetForegroundWindow(propia);
}

void QuitarDePantalla(QWidget* ventana)
{
    if (!ventana)
        return;
    ventana->hide();
    // Windows repaints what the window covered through the message queue; GdiFlush sends what this
    // thread has drawn so far.
    ::GdiFlush();
}

namespace {

struct Vigilada
{
    HWND ventana;
    std::function<void()> alDesaparecer;
};
std::vector<Vigilada> vigiladas;

// Windows sends no message to another process when a window dies, so the watched windows are polled.
void Revisar()
{
    for (auto it = vigiladas.begin(); it != vigiladas.end();) {
        if (::IsWindow(it->ventana)) {
            ++it;
            continue;
        }
        auto funcion = std::move(it->alDesaparecer);
        it = vigiladas.erase(it);
        QTimer::singleShot(0, qApp, funcion);
    }
}

std::function<void()> funcionCierre;

BOOL WINAPI AlEventoConsola(DWORD evento)
{
    if (evento != CTRL_C_EVENT && evento != CTRL_BREAK_EVENT && evento != CTRL_CLOSE_EVENT)
        return FALSE;
    // Called on a thread of its own: the function runs in the event loop.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            if (funcionCierre)
                funcionCierre();
        },
        Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void VigilarVentanaAjena(quintptr ventana, std::function<void()> alDesaparecer)
{
    if (ventana == 0 || !qApp || !::IsWindow(Ventana(ventana)))
        return;
    static QTimer* reloj = [] {
        auto* t = new QTimer(qApp);
        t->setInterval(250);
        QObject::connect(t, &QTimer::timeout, qApp, Revisar);
        return t;
    }();
    vigiladas.push_back({Ventana(ventana), std::move(alDesaparecer)});
    reloj->start();
}

void AlPedirCierre(std::function<void()> alPedirCierre)
{
    const bool primera = !funcionCierre;
    funcionCierre = std::move(alPedirCierre);
    if (primera && qApp)
        ::SetConsoleCtrlHandler(AlEventoConsola, TRUE);
}

int BitsPorPixel()
{
    HDC pantalla = ::GetDC(nullptr);
    if (!pantalla)
        return 32;
    const int bits = ::GetDeviceCaps(pantalla, BITSPIXEL) * ::GetDeviceCaps(pantalla, PLANES);
    ::ReleaseDC(nullptr, pantalla);
    return bits > 0 ? bits : 32;
}

void PintarNegro(quintptr ventana, int ancho, int alto)
{
    if (ancho <= 0 || alto <= 0 || (ventana != 0 && !::IsWindow(Ventana(ventana))))
        return;
    // The window's own device context without clipping its children, or the screen's.
    HDC dc = ventana ? ::GetDCEx(Ventana(ventana), nullptr, DCX_WINDOW | DCX_CACHE) : ::GetDC(nullptr);
    if (!dc)
        return;
    const RECT rectangulo = {0, 0, ancho + 1, alto + 1};
    ::FillRect(dc, &rectangulo, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ::ReleaseDC(ventana ? Ventana(ventana) : nullptr, dc);
}

// The show is composed by Qt in this program on Windows.
std::unique_ptr<Composicion> Composicion::Crear(QWidget* ventana)
{
    return EnPrograma(ventana);
}

} // namespace platform

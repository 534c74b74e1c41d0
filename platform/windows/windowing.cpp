#include "platform/windowing.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <vector>

namespace platform {

namespace {
bool incrustada = false;

HWND Ventana(quintptr numero)
{
    return reinterpret_cast<HWND>(numero);
}
} // namespace

double TwipsPorPixelX()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

double TwipsPorPixelY()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

Rectangulo RectanguloEscritorio()
{
    Rectangulo r;
    if (const QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect g = pantalla->geometry();
        r.Right = g.width();
        r.Bottom = g.height();
    }
    return r;
}

Rectangulo RectanguloCliente(quintptr ventana)
{
    Rectangulo r;
    RECT cliente = {};
    if (ventana == 0 || !::IsWindow(Ventana(ventana)) || !::GetClientRect(Ventana(ventana), &cliente))
        return r;
    r.Right = cliente.right;
    r.Bottom = cliente.bottom;
    return r;
}

bool IncrustarEnVentana(QWidget* ventana, quintptr padre, int ancho, int alto)
{
    if (!PrepararIncrustacion(ventana, padre, ancho, alto))
        return false;
    ventana->show();
    return true;
}

// The window becomes a child window (WS_CHILD) of the host through Qt's foreign-window support, so it
// moves, hides and dies with the host's client area.
bool PrepararIncrustacion(QWidget* ventana, quintptr padre, int ancho, int alto)
{
    if (!ventana || padre == 0 || !::IsWindow(Ventana(padre)))
        return false;
    QWindow* ajena = QWindow::fromWinId(static_cast<WId>(padre));
    if (!ajena)
        return false;
    ventana->setAttribute(Qt::WA_NativeWindow);
    ventana->setAttribute(Qt::WA_ShowWithoutActivating);
    ventana->setWindowFlags(Qt::FramelessWindowHint);
    ventana->winId();
    ventana->windowHandle()->setParent(ajena);
    ventana->setGeometry(0, 0, ancho, alto);
    incrustada = true;
    return true;
}

bool HayVentanaIncrustada()
{
    return incrustada;
}

void PrepararEncima(QWidget* ventana, int ancho, int alto)
{
    ventana->setWindowFlags(ventana->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QScreen* pantalla = QGuiApplication::primaryScreen();
    const QPoint origen = pantalla ? pantalla->geometry().topLeft() : QPoint();
    if (pantalla)
        ventana->setScreen(pantalla);
    ventana->setGeometry(QRect(origen, QSize(ancho, alto)));
}

void MostrarEncima(QWidget* ventana, int ancho, int alto)
{
    PrepararEncima(ventana, ancho, alto);
    MostrarPreparada(ventana);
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

void PunteroOcupado()
{
    if (qApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void OcultarPuntero()
{
    if (!qApp)
        return;
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::BlankCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void RestaurarPuntero()
{
    if (!qApp)
        return;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QImage CapturarPantalla()
{
    QScreen* pantalla = QGuiApplication::primaryScreen();
    if (!pantalla)
        return {};
    return pantalla->grabWindow(0).toImage();
}

// Frames are painted by the program itself on Windows.
struct ComposicionEnServidor::Datos
{
};

std::unique_ptr<ComposicionEnServidor> ComposicionEnServidor::Crear(const QWidget*, const QRect&)
{
    return nullptr;
}
ComposicionEnServidor::ComposicionEnServidor(std::unique_ptr<Datos> datos) : d(std::move(datos)) {}
ComposicionEnServidor::~ComposicionEnServidor() = default;
QRect ComposicionEnServidor::Area() const
{
    return {};
}
void ComposicionEnServidor::PonerFondo(const QImage&, const QColor&) {}
quint32 ComposicionEnServidor::AgregarTinta(const QImage&)
{
    return 0;
}
void ComposicionEnServidor::QuitarTinta(quint32) {}
void ComposicionEnServidor::Componer(const QRegion&, const std::vector<TintaColocada>&) {}

} // namespace platform

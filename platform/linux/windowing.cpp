#include "platform/windowing.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace platform {

namespace {
bool incrustada = false;

xcb_connection_t* ConexionX11()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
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

// Qt reports 0 x 0 for a foreign window, so its size is asked of the X server.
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
        r.Right = respuesta->width;
        r.Bottom = respuesta->height;
        free(respuesta);
    }
    free(error);
    return r;
}

bool IncrustarEnVentana(QWidget* ventana, quintptr padre, int ancho, int alto)
{
    if (!ventana || padre == 0 || !ConexionX11())
        return false;
    if (RectanguloCliente(padre).Right == 0 && RectanguloCliente(padre).Bottom == 0)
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
    ventana->show();
    incrustada = true;
    return true;
}

bool HayVentanaIncrustada()
{
    return incrustada;
}

void MostrarEncima(QWidget* ventana, int ancho, int alto)
{
    ventana->setWindowFlags(ventana->windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ventana->setGeometry(0, 0, ancho, alto);
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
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

} // namespace platform

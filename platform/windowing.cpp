// The windows group's operations that Qt serves alike on every system; the system's own ones are in
// platform/linux/ and platform/windows/.
#include "platform/windowing.h"
#include "platform/windowing_sistema.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {
bool incrustada = false;
} // namespace

double TwipsPorPixelX()
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    const double dpi = pantalla ? pantalla->logicalDotsPerInchX() : 96.0;
    // 1440 twips make an inch, so 96 dots per inch gives 15; without a screen 96 is assumed, and a
    // dots-per-inch value of zero or less also gives 15.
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
        // Only the size is taken: left and top stay 0 even when the primary screen does not start
        // at 0,0.
        const QRect g = pantalla->geometry();
        r.Right = g.width();
        r.Bottom = g.height();
    }
    return r;
}

bool IncrustarEnVentana(QWidget* ventana, quintptr padre, int ancho, int alto)
{
    if (!PrepararIncrustacion(ventana, padre, ancho, alto))
        return false;
    ventana->show();
    return true;
}

// The window becomes a child of the host through Qt's foreign-window support, so it moves, hides and
// ends with the host.
bool PrepararIncrustacion(QWidget* ventana, quintptr padre, int ancho, int alto)
{
    // A null window, a zero handle or a handle that ventanas::EsVentanaAnfitriona turns down
    // leaves the window untouched.
    if (!ventana || padre == 0 || !ventanas::EsVentanaAnfitriona(padre))
        return false;
    QWindow* ajena = QWindow::fromWinId(static_cast<WId>(padre));
    if (!ajena)
        return false;
    ventana->setAttribute(Qt::WA_NativeWindow);
    ventana->setAttribute(Qt::WA_ShowWithoutActivating);
    ventana->setWindowFlags(Qt::FramelessWindowHint);
    // Asking for the id creates the native window, so windowHandle() is not null for the
    // reparenting below.
    ventana->winId();
    ventana->windowHandle()->setParent(ajena);
    ventana->setGeometry(0, 0, ancho, alto);
    // Nothing in this file clears the flag again, so it stays true for the rest of the run.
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
    // The primary screen need not start at 0,0 of the desktop.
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

void PunteroOcupado()
{
    if (qApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void OcultarPuntero()
{
    if (!qApp)
        return;
    // Override cursors stack; changing the top one keeps a single entry, so the busy pointer of
    // PunteroOcupado becomes blank and one restore removes it.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(Qt::BlankCursor);
    else
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void RestaurarPuntero()
{
    if (!qApp)
        return;
    // Pops every stacked override, so a busy pointer under a hidden one goes too.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

QImage CapturarPantalla()
{
    QScreen* pantalla = QGuiApplication::primaryScreen();
    // No screen gives a null image.
    if (!pantalla)
        return {};
    return pantalla->grabWindow(0).toImage();
}

} // namespace platform

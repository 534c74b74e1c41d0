#pragma once
// Windows group: twips and pixels, the desktop and foreign-window rectangles, putting a window inside
// a foreign window (preview and screen-saver host windows), the program-wide pointer, and a capture
// of the screen.

#include <QImage>
#include <QRect>
#include <QtGlobal>

class QWidget;

namespace platform {

// Twips per pixel of the primary screen, horizontally and vertically (15 at 96 dots per inch).
double TwipsPorPixelX();
double TwipsPorPixelY();

// Left, top, right, bottom in pixels, as Windows rectangles are kept.
struct Rectangulo
{
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
};

// The rectangle of the primary screen (left = top = 0).
Rectangulo RectanguloEscritorio();
// The client rectangle (left = top = 0) of a window of another program given by its number; all
// zero when there is no such window.
Rectangulo RectanguloCliente(quintptr ventana);
// Makes `ventana` a child of the foreign window `padre`, placed at 0,0 with the given size, shown
// without activating it. False when `padre` is 0 or cannot be used.
bool IncrustarEnVentana(QWidget* ventana, quintptr padre, int ancho, int alto);
// True while a window of this program sits inside a foreign window (then only ending the event
// loop ends the program).
bool HayVentanaIncrustada();

// Shows `ventana` above all other windows at 0,0 with the given size.
void MostrarEncima(QWidget* ventana, int ancho, int alto);

// The program-wide pointer: busy while starting up, hidden during the show, normal again.
void PunteroOcupado();
void OcultarPuntero();
void RestaurarPuntero();

// What the screen shows now (used for the "transparent" background).
QImage CapturarPantalla();

} // namespace platform

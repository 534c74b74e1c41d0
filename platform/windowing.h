#pragma once
// Windows group: twips and pixels, the desktop and foreign-window rectangles, putting a window inside
// a foreign window (preview and screen-saver host windows), the program-wide pointer and a capture of the
// screen. The show's composition is in platform/windowing_composicion.h.

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <functional>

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
// The same without showing it yet (so that the window can be loaded in place first).
bool PrepararIncrustacion(QWidget* ventana, quintptr padre, int ancho, int alto);
// True while a window of this program sits inside a foreign window (then only ending the event
// loop ends the program).
bool HayVentanaIncrustada();

// Shows `ventana` above all other windows at the top-left corner of the primary screen with the given
// size (the whole primary screen in show mode).
void MostrarEncima(QWidget* ventana, int ancho, int alto);
// The same without showing it yet.
void PrepararEncima(QWidget* ventana, int ancho, int alto);
// Shows a window placed by PrepararEncima or PrepararIncrustacion.
void MostrarPreparada(QWidget* ventana);
// The window flags of the screen saver's settings dialog: fixed in size, a title and a close button.
// On Windows a normal dialog (framed, in the task bar and Alt+Tab while it has no owner); on Linux a
// tool window without a task-bar button.
Qt::WindowFlags BanderasDialogo();
// Shows the settings dialog `dialogo` and gives it the keyboard. On Windows it is owned by the window
// `dueno` (the display settings that started it, by the number after "/c:"; 0 for none): it stays
// above that window, and leaves the task bar to it. Linux has no such window and ignores `dueno`.
void MostrarDialogo(QWidget* dialogo, quintptr dueno);

// Takes a window off the screen now: it is hidden and the display is told at once, before whatever
// the program does next (stopping a sound, writing settings) and before the program ends.
void QuitarDePantalla(QWidget* ventana);

// Calls `alDesaparecer` once, from the event loop, when the foreign window `ventana` is destroyed
// (the preview host closed). Does nothing for 0 or when the window cannot be watched.
void VigilarVentanaAjena(quintptr ventana, std::function<void()> alDesaparecer);

// Calls `alPedirCierre` from the event loop when the program is asked to end from outside (the
// termination, interrupt or hang-up signal, as a screen-saver daemon sends when the show is over),
// so that the window can unload normally. Later calls replace the function.
void AlPedirCierre(std::function<void()> alPedirCierre);

// The colour depth of the primary screen in bits per pixel.
int BitsPorPixel();

// Paints the rectangle 0,0 - ancho,alto of the window `ventana` black, over whatever is shown there
// (also over the windows inside it); `ventana` 0 is the whole screen. Nothing happens without a
// display.
void PintarNegro(quintptr ventana, int ancho, int alto);

// The program-wide pointer: busy while starting up, hidden during the show, normal again.
void PunteroOcupado();
void OcultarPuntero();
void RestaurarPuntero();

// What the screen shows now (used for the "transparent" background).
QImage CapturarPantalla();

} // namespace platform

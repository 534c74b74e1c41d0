#pragma once
// Windows group: twips and pixels, the desktop and foreign-window rectangles, putting a window inside
// a foreign window (preview and screen-saver host windows), the program-wide pointer, a capture of the
// screen, and frames composed by the display server.

#include <QImage>
#include <QRect>
#include <QtGlobal>

#include <QColor>
#include <QRegion>

#include <functional>
#include <memory>
#include <vector>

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

namespace platform {

// A picture the display server keeps for a window (the show's background), so that this program need
// not keep its pixels: handed over once, read back in pieces when part of the window is painted again.
class ImagenEnServidor
{
public:
    // Null when the window's display cannot keep it (as for ComposicionEnServidor::Crear).
    static std::unique_ptr<ImagenEnServidor> Crear(const QWidget* ventana, const QImage& imagen);
    // A picture of `tamano` covered with copies of `tesela` side by side from its top-left corner,
    // made by the server from the one copy handed over (a tiled background never exists whole here).
    // Null as for Crear, or when `tesela` is empty.
    static std::unique_ptr<ImagenEnServidor> Mosaico(const QWidget* ventana, const QSize& tamano,
                                                     const QImage& tesela);
    ~ImagenEnServidor();
    ImagenEnServidor(const ImagenEnServidor&) = delete;
    ImagenEnServidor& operator=(const ImagenEnServidor&) = delete;

    QSize Tamano() const;
    // The pixels of `parte` (within the picture) as a 32-bit RGB image; null when they cannot be read.
    QImage Leer(const QRect& parte) const;

private:
    friend class ComposicionEnServidor;
    friend class PintorDirecto;
    struct Datos;
    explicit ImagenEnServidor(std::unique_ptr<Datos> datos);
    // A picture of `tamano` whose pixels `llenar` puts in place (given the picture and its depth).
    static std::unique_ptr<ImagenEnServidor> Nueva(const QWidget* ventana, const QSize& tamano,
                                                   const std::function<void(const Datos&, quint8)>& llenar);
    std::unique_ptr<Datos> d;
};

// Frames composed by the display server. The picture under an area of a window and the ink of each
// line of text are handed to the server once; each frame is then composed there, off screen, and put
// on the window with one copy. A step of the moving text so sends a few small requests and no pixels.
class ComposicionEnServidor
{
public:
    // Null when the window's display cannot compose frames (not an X11 display, no RENDER extension,
    // a pixel layout other than 32-bit true colour); then the caller paints the frames itself.
    static std::unique_ptr<ComposicionEnServidor> Crear(const QWidget* ventana, const QRect& area);
    ~ComposicionEnServidor();
    ComposicionEnServidor(const ComposicionEnServidor&) = delete;
    ComposicionEnServidor& operator=(const ComposicionEnServidor&) = delete;

    // The area of the window the frames cover.
    QRect Area() const;
    // The picture under the area (drawn at its top-left corner); a null picture means plain `color`.
    void PonerFondo(const QImage& fondo, const QColor& color);
    // The same with a picture the server already keeps: its part from `desde` on lies under the area (the
    // composition takes a copy of that part, within the server).
    void PonerFondo(const ImagenEnServidor& fondo, const QPoint& desde, const QColor& color);
    // Hands over a picture with transparency (the ink of a line); its number, or 0 when it could not
    // be made.
    quint32 AgregarTinta(const QImage& tinta);
    void QuitarTinta(quint32 tinta);

    struct TintaColocada
    {
        quint32 tinta = 0;
        QPoint lugar; // top-left corner, relative to the area
    };
    // Composes the background on `cambio` (relative to the area) with each ink over it, then copies
    // `cambio` onto the window.
    void Componer(const QRegion& cambio, const std::vector<TintaColocada>& tintas);

private:
    struct Datos;
    explicit ComposicionEnServidor(std::unique_ptr<Datos> datos);
    std::unique_ptr<Datos> d;
};

// Puts pictures straight onto a window of this program, so that neither this program nor the toolkit
// keeps a picture of the whole window: the window is drawn in strips, each handed to the display
// server as soon as it is drawn.
class PintorDirecto
{
public:
    // Null when the window's display cannot take pictures this way (as for ComposicionEnServidor).
    static std::unique_ptr<PintorDirecto> Crear(const QWidget* ventana);
    ~PintorDirecto();
    PintorDirecto(const PintorDirecto&) = delete;
    PintorDirecto& operator=(const PintorDirecto&) = delete;

    // Puts a 32-bit RGB picture on the window with its top-left corner at `lugar`.
    void Poner(const QImage& franja, const QPoint& lugar);
    // Puts on `zona` of the window the same part of a picture the server keeps (drawn 1:1 from the
    // window's top-left corner): no pixels leave this program.
    void PonerDelServidor(const ImagenEnServidor& imagen, const QRegion& zona);

private:
    struct Datos;
    explicit PintorDirecto(std::unique_ptr<Datos> datos);
    std::unique_ptr<Datos> d;
};

} // namespace platform

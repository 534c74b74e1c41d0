#pragma once
// The background of the saver window: composed once, off screen, into a buffer the size of the
// screen (or of the preview window), and copied onto the window at every paint. The moving text takes
// the part of the buffer under its area as the base of each frame.

#include "platform/windowing.h"
#include "platform/windowing_composicion.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <functional>
#include <memory>

class QPainter;
class QWidget;

// Where a built picture is kept, and how a tiled one is made there (see platform::Composicion).
using GuardarImagen = std::function<std::shared_ptr<const platform::ImagenGuardada>(const QImage&)>;
using HacerMosaico =
    std::function<std::shared_ptr<const platform::ImagenGuardada>(const QSize&, const QImage& tesela)>;

// The background buffer and its description: a picture of (W + 1) x (H + 1) pixels for a screen
// rectangle of W x H, kept by the window's composition (in memory or by the display server, which then
// keeps the only copy), and the width and height recorded when it was made.
struct FondoEnMemoria
{
    std::shared_ptr<const platform::ImagenGuardada> Imagen;
    qint32 bmWidth = 0;
    qint32 bmHeight = 0;
    bool Existe() const { return Imagen != nullptr; }
    // The pixels of `parte`, wherever they are kept; null when there is no buffer.
    QImage Parte(const QRect& parte) const;
};

// Everything a build of the buffer takes besides the screen rectangle.
struct OrigenFondo
{
    // The kind of background (the `Fondo` setting): 0 and 1 bubbles, 2 the screen as it was,
    // 3 the fixed picture, 5 the tesvo's own picture; 4 and 65 an undrawn buffer; others none.
    int Fondo = 0;
    // The picture in the hidden holder Picture1 and the holder's outer size (picture plus frame).
    QImage Picture1;
    QSize ExteriorPicture1;
    bool FondoTile = true;
    bool LimpiarFondo = false;
    // The display's colour depth in bits per pixel.
    int BitsPorPixel = 32;
    // What the screen shows now (for kind 2).
    std::function<QImage()> Pantalla;
    // Blacks the reference window (the whole screen, or the preview window) from 0,0 to W,H.
    std::function<void(int W, int H)> LimpiarReferencia;
    // What a freshly made buffer holds before anything is drawn into it.
    QColor ColorInicial = Qt::white;
    // The screen's pixels per pixel of the window (more than 1 on a scaled screen): the buffer is drawn
    // at the screen's own resolution, so that nothing of it is enlarged on the way to the screen.
    double Escala = 1;
    // Where the buffer is kept, and how a tiled buffer is made there from one tile (by the display
    // server, so that the whole picture is never drawn here, when the window's composition is there).
    GuardarImagen Guardar = platform::GuardarEnMemoria;
    HacerMosaico Mosaico = platform::MosaicoEnMemoria;
};

// True for the kinds that build a picture background, which the window paints from the buffer.
bool Fondo_Con_Imagen(int fondo);
// True for the kinds that get an undrawn buffer (the window shows its own colour).
bool Fondo_Vacio(int fondo);

// Builds the buffer for the screen rectangle, replacing any previous one: copied 1:1 when the
// picture covers the screen, otherwise tiled from the top-left corner or stretched.
void Armar_Fondo(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla, const OrigenFondo& origen);

// Makes the buffer of the same size without drawing into it.
void Crear_Fondo_Vacio(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla,
                       const QColor& colorInicial = Qt::white,
                       const GuardarImagen& guardar = platform::GuardarEnMemoria);

// Copies the whole buffer onto a window whose client area is `cliente` (1:1 when the buffer was made
// for that size); `zona` is the part of the window being painted (empty: all of it).
void Pintar_Fondo(const FondoEnMemoria& buffer, QPainter& ventana, const QSize& cliente,
                  const QRegion& zona = QRegion());

void Liberar_Fondo(FondoEnMemoria& buffer);

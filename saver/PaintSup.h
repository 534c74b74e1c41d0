#pragma once
// The background of the saver window: composed once, off screen, into a buffer the size of the
// screen (or of the preview window), and copied onto the window at every paint. The moving text takes
// the part of the buffer under its area as the base of each frame.

#include "platform/windowing.h"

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

// The background buffer and its description: an image of (W + 1) x (H + 1) pixels for a screen
// rectangle of W x H, and the width and height recorded when it was made. Once built, its pixels may
// move to the display server (EnServidor), which then keeps the only copy.
struct FondoEnMemoria
{
    QImage Imagen;
    std::shared_ptr<const platform::ImagenEnServidor> EnServidor;
    qint32 bmWidth = 0;
    qint32 bmHeight = 0;
    bool Existe() const { return !Imagen.isNull() || EnServidor; }
    // The pixels of `parte`, wherever they are kept.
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
    // Has the display server make a tiled buffer of the given size from one tile, so that the whole
    // picture is never drawn here; null (or no function) when it cannot.
    std::function<std::shared_ptr<const platform::ImagenEnServidor>(const QSize&, const QImage&)>
        MosaicoEnServidor;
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
                       const QColor& colorInicial = Qt::white);

// Copies the whole buffer onto a window whose client area is `cliente` (1:1 when the buffer was made
// for that size); `zona` is the part of the window being painted (empty: all of it).
void Pintar_Fondo(const FondoEnMemoria& buffer, QPainter& ventana, const QSize& cliente,
                  const QRegion& zona = QRegion());

// Hands the buffer's pixels to the display server when it can keep them for `ventana`, and lets go of
// them here.
void Fondo_Al_Servidor(FondoEnMemoria& buffer, const QWidget* ventana);

void Liberar_Fondo(FondoEnMemoria& buffer);

// `rect` cut into strips of whole rows, about a quarter megabyte of 32-bit pixels each: a large part
// of the window is drawn or read back a strip at a time, so that no picture of its whole size is held.
QList<QRect> Franjas(const QRect& rect);

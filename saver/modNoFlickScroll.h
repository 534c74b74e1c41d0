#pragma once
// The moving text: the lines of the current tesvo rise through the text area of the saver window.
// Each step composes the frame off screen, over a snapshot of the background under the area, and puts
// it on the window with one copy, so the text moves over the picture without flicker: on an X11 display
// the X server composes it in a pixmap of its own, elsewhere the window's back buffer does. Only the
// rectangles that hold ink, now or in the frame before, are composed again.

#include "platform/windowing.h"

#include <QImage>
#include <QRect>
#include <QString>

class frmSSaver;
class QPainter;
class QRegion;

// Top of the text block (line 0) relative to the top edge of the text area, in twips.
extern qint32 PosY;
// The current text has been placed at its start position.
extern bool MovimientoIniciado;

// One step: draws the frame for the position reached so far, then moves the text up by `paso` twips.
// When the text has left the area it starts again (one tesvo only, or no tesvos) or the next tesvo is
// shown. Alignment 1 left, 2 centred, 3 right.
void Mover_Texto(frmSSaver& ventana, const platform::Rectangulo& area, qint16 paso, int alineacion);
// How many of the next steps of `paso` twips (at most `maximo`) would each show the frame already on
// the window and only move the text on: no pixel changes, no end of the text. The motion timer sleeps
// through them and makes them up at its next tick.
int Pasos_Sin_Cambio(const frmSSaver& ventana, qint16 paso, int maximo);
// Composes the frame with line 0 at `y` pixels below the area's top and shows it.
void Dibujar_Cuadro(frmSSaver& ventana, const platform::Rectangulo& area, qint32 y, int alineacion);
// Draws one line into the frame, in the window's text font and colour.
void Dibujar_Renglon(frmSSaver& ventana, const QString& renglon, QPainter& cuadro, int alineacion, int ancho,
                     int arriba);
// Takes the snapshot of the background buffer under the area.
void Tomar_Fondo_Texto(frmSSaver& ventana, const platform::Rectangulo& area);
void Liberar_Fondo_Texto();
// Lets go of what the display server holds for the frames (when the window goes away).
void Liberar_Composicion();

// During a paint of the window: puts the latest frame on the part of `zona` inside the text area.
void Pintar_Cuadro(QPainter& pintor, const QRegion& zona);
// Has the display server put the latest frame again on the part of `zona` (in the window) inside the
// text area. True also when there is no frame yet; false when only a paint of the window can put it.
bool Reponer_Cuadro(const QRegion& zona);
// True when a frame exists and covers the whole of `zona` (then painting the frame alone is enough).
bool Cuadro_Cubre(const QRect& zona);

// Frames put on the window since the start; for tests and measurements.
extern qint64 CuadrosMostrados;

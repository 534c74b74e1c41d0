#pragma once
// The moving text: the lines of the current tesvo rise through the text area of the saver window.
// Each step has the window's composition compose the frame off screen, over a snapshot of the background
// under the area, and put it on the window with one copy, so the text moves over the picture without
// flicker. Each line is drawn once and handed over as ink; a step only says where the lines are now, and
// only the rectangles that hold ink, now or in the frame before, are composed again.

#include "platform/windowing.h"

#include <QString>

class frmSSaver;
class QPainter;

// Top of the text block (line 0) relative to the top edge of the text area, in twips.
extern qint32& PosY;
// The current text has been placed at its start position.
extern bool& MovimientoIniciado;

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
// Everything this module keeps, as at the start (when the window goes away, and between tests).
void Reiniciar_Movimiento();

// Frames put on the window since the start; for tests and measurements.
extern qint64& CuadrosMostrados;

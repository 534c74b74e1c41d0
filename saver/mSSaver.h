#pragma once
// The screen saver's entry: the command line decides the mode, the single-instance guard stops a
// second copy of the same job, and the saver window or the options dialog is opened.

#include "platform/windowing.h"

#include <QString>
#include <QtGlobal>

// The launch state, decided by Main from the command line and kept in one record (EstadoArranque, in
// mSSaver.cpp) under these names.
// Launch mode: 1 full-screen show, 4 preview; 0 in configuration mode and when no mode was recognised.
extern qint32& Modo;
// The area the saver window covers, in pixels.
extern platform::Rectangulo& RectPantalla;
// The preview window given on the command line; 0 in every other mode.
extern quintptr& VentanaPreview;
// In show mode, the window that a screen-saver daemon asked us to draw in (xscreensaver passes it in
// XSCREENSAVER_WINDOW or with "-window-id"); 0 when the show has a window of its own.
extern quintptr& VentanaAnfitriona;
// The launch state as before any command line: no mode, no area, no foreign window.
void Reiniciar_Arranque();

inline const QString kTituloSalvapantallas = QStringLiteral("SCR: Abisora");

// Runs the start-up steps for the given command line. True when a window was opened and the program
// must run its event loop; false when the program ends now.
bool Main(const QString& lineaComandos);

// The number written at the end of a text (the preview window's number), or 0.
qint32 Leer_Numero_Final(const QString& texto);

// The host window named by "-window-id N" in the command line or by XSCREENSAVER_WINDOW, or 0.
quintptr Ventana_De_XScreensaver(const QString& lineaComandos);

// The integrity check of the program: its own file is readable and its resources decode.
bool Verificar_Integridad();

// What "--help" prints: the command lines the screen saver takes.
QString Uso_Salvapantallas();

#pragma once
// The pictures and the sound built into the programs.

#include <QStringList>

// Resource paths that the screen saver needs; each must be present and decode.
QStringList Recursos_Del_Salvapantallas();

// True when every path names a resource that is present and decodes (a picture, or a RIFF/WAVE image).
bool Recursos_Integros(const QStringList& rutas);

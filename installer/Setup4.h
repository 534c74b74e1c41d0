#pragma once
// The shell-link operations of the setup toolkit that the shortcuts go through: making a program group
// and adding a shortcut to it. Groups are named relative to the start menu's programs folder (see
// platform/shortcuts.h).

#include <QString>

// Makes sure the group exists, then adds the shortcut; a group that cannot be made leaves the shortcut
// out silently.
void Crear_Vinculo(const QString& grupo, const QString& titulo, const QString& ruta,
                   const QString& argumentos);

// True when the group exists or was made: always for the start menu itself and the desktop; for a
// program group only when its name is valid.
bool Crear_Grupo(const QString& grupo);

#pragma once
// Screen-saver group: the system folder that an installation puts the screen saver in, the family of
// the operating system, short paths, and making a program the system's active screen saver.

#include <QString>

namespace platform {

// How a step of an installation that writes files or settings ended: done, refused because the
// program lacks the rights (access denied, a read-only file or medium), or failed for another reason
// (a missing source or folder, a target in use, a full disk).
enum class Resultado
{
    Hecho,
    SinPermiso,
    Fallido
};

// The folder where the system looks for programs of every user: on Linux /usr/local/bin when running
// as root and ~/.local/bin otherwise. Never ends with a separator.
QString CarpetaSistema();
// For tests: use `carpeta` as the system folder; empty text returns to the real one.
void FijarCarpetaSistema(const QString& carpeta);

// True on the Windows NT family; false on every other system.
bool EsFamiliaNT();

// The short (8.3) form of a path where the system has one; the path unchanged elsewhere.
QString RutaCorta(const QString& ruta);

// Puts the screen saver into the system folder as `destino`, replacing what was there. Windows copies
// `origen`; Linux links `destino` to `instalado`, the copy in the files folder, so that the program
// started from the system folder still has the files folder as its own folder. A link outside every
// home and temporary folder (/usr/local/bin, as root) is refused when the copy lies in one.
Resultado PonerEnCarpetaSistema(const QString& origen, const QString& instalado, const QString& destino);

// Copies the file `origen` into the folder `carpeta` under the name `nombre` (no separator in it),
// replacing an older file of that name in one step. Nothing is written through a symbolic link: the
// copy is made as a new file beside the target and then renamed over it, so a link planted in the
// folder under that name (or under the name of the new file) is replaced or refused, never followed.
// The copy keeps the permissions of `origen`. On failure the older file is left as it was.
Resultado CopiarEnCarpeta(const QString& origen, const QString& carpeta, const QString& nombre);

// Makes the program `programa` (a full path) the active screen saver. On Linux the command
// "<programa> /s" is added to the user's xscreensaver program list (~/.xscreensaver, or its entry
// for this program replaced) and selected as the one program to run; the rest of the file is kept as
// it was. Not Hecho when the user's own configuration could not be written.
Resultado ActivarSalvapantallas(const QString& programa);

// Makes the folder `ruta` (its parent must exist); Hecho when it is there afterwards.
Resultado CrearCarpeta(const QString& ruta);

// Lists the screen saver installed by the system's package manager among the screen savers of a user
// of xscreensaver, without selecting it: on Linux the command `comando` (a program of xscreensaver's
// own folder and its arguments) is added as an entry "Abisora" to the user's xscreensaver program
// list (~/.xscreensaver) when no entry runs that program yet, and nothing else changes. A user without
// that file gets one only while xscreensaver runs for them on their display, started from xscreensaver's own
// list; any other user gets nothing written. On Windows the package manager's installation does not exist and
// this only returns true. False when the list could not be written.
bool ListarEnXScreensaver(const QString& comando);

} // namespace platform

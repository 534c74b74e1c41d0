#pragma once
// Shell group, shortcuts: program groups and shortcuts in the start menu and on the desktop.
// On Linux a shortcut is a desktop entry: on the XDG desktop folder, in the applications menu, and
// for a program group in a sub-menu of that name (a folder of entries, a .menu and a .directory file).

#include <QIcon>
#include <QString>

namespace platform {

// Groups are named as the shell-link library of the setup toolkit names them, relative to the start
// menu's programs folder: ".." is the start menu itself, "..\..\Desktop" (any letter case) the desktop,
// any other text the program group of that name.

// Makes sure the group exists. False when it cannot be made or its name cannot be a folder name.
bool CrearGrupoProgramas(const QString& grupo);

// Adds to `grupo` a shortcut with the caption `titulo` that starts `destino` (a program, or a document
// opened with the user's program for it) with `argumentos`. An older shortcut with the same caption in
// the same place is replaced. False when it could not be written.
bool CrearVinculo(const QString& grupo, const QString& titulo, const QString& destino,
                  const QString& argumentos);

// Installs the picture `icono` (every size it holds) under the name `nombre` where the system's
// launchers look for icons, and makes every later shortcut to `destino` show it. On Linux the pictures
// go into the user's hicolor icon theme ($XDG_DATA_HOME/icons/hicolor/<n>x<n>/apps/<nombre>.png).
// On Windows a shortcut shows its program's own icon and this only returns true. False when a
// picture could not be written.
bool InstalarIcono(const QString& destino, const QString& nombre, const QIcon& icono);

// Removes the shortcut with the caption `titulo` from `grupo`. True when it is not there (any more).
// On Windows shortcuts go to the folders every user sees; one of the same caption in the account's own
// folder, where earlier installations put theirs, is removed too, and CrearVinculo replaces it.
bool QuitarVinculo(const QString& grupo, const QString& titulo);
// Removes the program group `grupo` (not the desktop or the start menu itself) when it holds no
// shortcut any more. True when it is not there (any more) or when it is kept because it still holds
// something else.
bool QuitarGrupoProgramas(const QString& grupo);

// The file a shortcut of `grupo` with the caption `titulo` is kept in (for tests and diagnostics).
QString ArchivoVinculo(const QString& grupo, const QString& titulo);

} // namespace platform

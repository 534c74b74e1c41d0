#pragma once
// Screen-saver group: the system folder that an installation puts the screen saver in, the family of
// the operating system, short paths, making a program the system's active screen saver, and what an
// installation needs to be removed again: the entry in the system's list of installed programs, the
// removal of files and settings, and the unattended runs' command line and error output.

#include <QString>
#include <QStringList>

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
// it was. On Windows also for the user signed in at the desktop when the installer runs under another
// account (a standard user's installation elevated with an administrator's password). Not Hecho when
// the user's own configuration could not be written.
Resultado ActivarSalvapantallas(const QString& programa);

// Lets every user of the computer change what the folder `ruta` holds, and what is made in it later:
// on Windows the local Users group gets modify rights on it, inherited by its files and sub-folders,
// unless the folder already grants them that. Hecho when the group can modify it afterwards. On Linux
// an installation by hand belongs to the user who makes it (the installation shared by every user is
// the package's, with a files folder per user): nothing changes and the result is Hecho.
Resultado AbrirCarpetaAUsuarios(const QString& ruta);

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

// Undoes ActivarSalvapantallas for `programa` in every place where the active screen saver is still a
// program file of that name (compared without regard to case or folder); a place that names another
// screen saver, chosen by the user since, is left as it is. On Windows: the registry of this user, of
// every user signed in (their settings are loaded), and of the default user (the program's name removed,
// ScreenSaveActive "0") and the [boot] and [root] sections of system.ini and win.ini; on Linux the user's
// xscreensaver settings, where Abisora as the one selected program becomes a blank screen. Not Hecho when a
// place that names it could not be written.
Resultado DesactivarSalvapantallas(const QString& programa);

// Makes `programa` the active screen saver of every other user of the computer at their next sign-in,
// as ActivarSalvapantallas does for the user who installs, under the name `id` and the version
// `version` (major.minor.patch): on Windows through Active Setup, whose command sets the two values of
// the user's own settings with Windows' reg.exe. The users served already (this one, and the one
// signed in at the desktop) are marked as served, so that a screen saver they choose later is kept.
// A user who was served an older version is served again. Linux: nothing is written (see
// AbrirCarpetaAUsuarios) and the result is Hecho.
Resultado ActivarAlIniciarSesion(const QString& id, const QString& nombre, const QString& version,
                                 const QString& programa);
// Undoes ActivarAlIniciarSesion: the Active Setup entries and the marks of the users whose settings
// are loaded. Hecho when they are not there (any more).
Resultado QuitarActivacionAlIniciarSesion(const QString& id);

// What the system's list of installed programs shows of an installation and how it removes it.
struct FichaDesinstalacion
{
    QString nombre;          // shown in the list
    QString editor;          // the maker
    QString version;         // major.minor.patch
    QString carpeta;         // where it is installed
    QString icono;           // the program whose icon the list shows
    QString desinstalar;     // the command that removes it, asking first
    QString desinstalarMudo; // the command that removes it without any question
    qint64 kilobytes = 0;    // the size of the installed files
};

// Lists the installation under the name `id` among the installed programs (on Windows the machine's
// Uninstall key, without modify or repair). Linux has no such list for programs installed by hand:
// nothing is written and the result is Hecho.
Resultado RegistrarDesinstalacion(const QString& id, const FichaDesinstalacion& ficha);
// Takes the installation `id` out of that list; Hecho when it is not there (any more).
Resultado QuitarRegistroDesinstalacion(const QString& id);
// The command that removes the installation `id` without questions, as the list holds it; empty when
// it is not listed.
QString ComandoDesinstalarMudo(const QString& id);

// Where an installation keeps the program that removes it, given `enCarpeta`, the installer's copy in
// the files folder. On Windows the removal runs as an administrator while every user may write in the
// files folder, so the program is kept where only administrators can change it: the system folder, as
// "AbisoraDesinstalar.exe". On Linux an installation by hand belongs to the user who makes it, and the
// program is `enCarpeta` itself.
QString ProgramaDesinstalador(const QString& enCarpeta);

// Removes a file; Hecho when it is not there (any more). With `programaPropio` the file may be a
// program that is running and that Windows therefore cannot delete (the removal's own program): it is
// moved out of its folder into the temporary folder, or where that cannot be done left in place, and
// deleted when Windows next starts.
Resultado BorrarArchivo(const QString& ruta, bool programaPropio = false);
// Removes a folder and everything in it; Hecho when it is not there (any more). A link inside is
// removed, never followed.
Resultado BorrarArbol(const QString& ruta);
// Removes a folder when it is empty; Hecho when it is not there (any more), Fallido when it still holds
// something.
Resultado BorrarCarpetaVacia(const QString& ruta);
// Removes a key of the settings (platform/settings.h) with every value in it; Hecho when it is not
// there (any more). The key's parent goes too when nothing else is left in it.
Resultado BorrarClaveAjustes(bool maquina, const QString& clave);

// The arguments the program was started with, after its own name, as one text as they were typed: on
// Windows the command line's own text, so that a last argument such as "/D=C:\Archivos de programa\X"
// keeps its blanks; elsewhere `argumentos` (the program's name first) after the first, joined by one
// blank each.
QString LineaDeOrdenes(const QStringList& argumentos);
// A program that must remove its own file while it runs: on Windows, where a running program's file
// cannot be deleted, when the running program lies in the folder `carpeta` it is copied into the
// temporary folder, the copy is run with `argumentos` and waited for, and its exit status is returned.
// -1 otherwise (the running program is not in that folder, or the system lets it delete its own
// file): the caller then does the work itself.
int EjecutarCopiaFueraDe(const QString& carpeta, const QStringList& argumentos);

} // namespace platform

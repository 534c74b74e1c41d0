#pragma once
// The accounts of a Windows computer as an installation meets them: the local Users group and the
// rights it has on a folder, the user a program runs as, the user signed in at the desktop, and the
// settings of a user who is signed in (HKEY_USERS\<SID>).

#include <QString>
#include <QStringList>

#include "platform/screensaver.h"

#include <windows.h>

namespace platform {

// The rights Windows calls "modify": read, write, run and delete, without changing the rights themselves.
constexpr DWORD kModificar = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;

// True when the access control list `dacl` of a file or folder lets every user of the computer (the
// local Users group, Authenticated Users or Everyone) modify it and, for a folder (`carpeta`), what is
// made in it: an allowing entry with every modify right, inherited by files and sub-folders, and no
// entry that denies those groups writing. A missing list (null) lets everyone do anything.
bool UsuariosPuedenModificar(PACL dacl, bool carpeta);

// What a file or folder with the access control list `dacl` needs so that every user may modify it:
// Hecho with `nueva` null when they may already; Hecho with `nueva` the list to give it (`dacl` and an
// entry that lets the local Users group modify, for a folder inherited by its files and sub-folders;
// freed with LocalFree); Fallido when the list denies those groups writing (an administrator's choice,
// which an added entry would not overcome) or the new list cannot be made.
Resultado ListaAbiertaAUsuarios(PACL dacl, bool carpeta, PACL& nueva);

// The SID, as text (S-1-5-21-…), of the user this program runs as; empty when it cannot be read.
QString UsuarioPropio();
// The SID of the user whose desktop shell runs (the one signed in at the screen); empty when there is
// no shell or it cannot be asked.
QString UsuarioDelEscritorio();
// The SID of the user that runs the process of the window `ventana`; empty when it cannot be asked.
QString UsuarioDeVentana(HWND ventana);
// The SIDs of the users whose settings are loaded under HKEY_USERS (the users signed in).
QStringList UsuariosCargados();

// Makes `programa` the active screen saver in the settings of the user `sid` (HKEY_USERS\<sid>, there
// while that user is signed in). False when it could not be written.
bool ActivarParaUsuario(const QString& sid, const QString& programa);

// The Active Setup entries of the installation `id`, one per value that their command writes into the
// settings of each user, as key names under HKEY_LOCAL_MACHINE and each user's HKEY_CURRENT_USER.
QStringList ClavesActiveSetup(const QString& id);

} // namespace platform

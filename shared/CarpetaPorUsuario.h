#pragma once
// Where the files folder is when no installation recorded one: the running program's own folder, or,
// for programs installed by the system's package manager (read-only, shared by every user), a folder
// of each user's own, made on first start.

#include <QString>

// The cache sub-folders of a files folder, in the order they are made.
inline const char* const kSubcarpetasArchivos[] = {"htmtesvo", "fototesv", "fondos", "Botones", "Varios"};

// The name of the file that marks a program folder installed by the package manager.
inline const QString kMarcaPaquete = QStringLiteral("CarpetaPorUsuario");

// The value of the user's scope where an installation by a user who cannot write the machine scope
// records its files folder.
inline const QString kDirectorioArchivosUsuario = QStringLiteral("DirectorioArchivosUsuario");

// The files folder of a program in `carpetaPrograma` that no installation recorded. When that folder
// holds kMarcaPaquete, this is "abisora" in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share), made with its cache sub-folders and with links to the screen saver and the
// downloader, which the programs start from the files folder; otherwise `carpetaPrograma` itself.
QString Carpeta_Archivos_Sin_Registro(const QString& carpetaPrograma);

// The downloader's switch for the package's login entry (see Listar_Salvapantallas_Del_Paquete).
inline const QString kSwitchListarEnXScreensaver = QStringLiteral("--listar-en-xscreensaver");

// At each login, for a package installation (`carpetaPrograma` holds kMarcaPaquete): lists the
// package's screen saver among the xscreensaver screen savers of a user who uses xscreensaver
// (platform::ListarEnXScreensaver) and writes nothing else; the files folder waits until a program
// needs it. Does nothing for any other installation. False when the list could not be written.
bool Listar_Salvapantallas_Del_Paquete(const QString& carpetaPrograma);

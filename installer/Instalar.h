#pragma once
// The installation actions, run in this order by the wizard: the files folder with its cache folders,
// the copies of the programs and the readme, the active screen saver and the files folder recorded in
// the machine scope of the settings. They work on `Opciones.DirectorioArchivos` and ignore their
// failures: a step that fails never stops the ones after it.

#include <QString>
#include <QStringList>

// The base name of the screen saver file, "Abisora"; set by the wizard just before the steps run.
extern QString NombreSS;
// True on the NT family of Windows; set when the wizard's window loads.
extern bool EsNT;
// The files that the last Copiar_Programas found in the installer's folder but could not copy.
extern QStringList ArchivosNoCopiados;

// Creates the files folder (with every missing folder above it) and its five cache sub-folders.
void Crear_Directorios();
// Copies, from the installer's own folder and each only when it is there, the readme, the screen saver,
// the downloader and the page-check tool for authors into the files folder, replacing older copies;
// then, when all of them were copied, puts the screen saver into the system folder.
void Copiar_Programas();
// True when the last Copiar_Programas copied every file it found. When it is false the installation
// stops there: an active screen saver, a recorded files folder or a shortcut would lead to a program
// that is not there.
bool Programas_Copiados();
// Makes the screen saver in the system folder the system's active screen saver, then records the files
// folder in the settings (`Grabar_Directorio_Archivos`).
void Activar_Salvapantallas();

// The short form of a path, where the system has one.
QString Ruta_Corta(const QString& ruta);
// The system folder: where the system looks for the screen saver.
QString Directorio_Sistema();
bool Es_NT();

// The folder the files to install are taken from: the installer's own folder.
QString Carpeta_Instalador();
// For tests: take the files from `carpeta`; empty text returns to the installer's own folder.
void Fijar_Carpeta_Instalador(const QString& carpeta);

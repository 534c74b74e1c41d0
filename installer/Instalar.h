#pragma once
// The installation actions, run in this order by the wizard: the files folder with its cache folders,
// the copies of the programs and the readme, the active screen saver and the files folder recorded in
// the machine scope of the settings. They work on `Opciones.DirectorioArchivos` and note what they could
// not do in `FallosInstalacion`, so that the wizard can say it.

#include <QList>
#include <QString>
#include <QStringList>

// The base name of the screen saver file, "Abisora"; set by the wizard just before the steps run.
extern QString& NombreSS;
// True on the NT family of Windows; set when the wizard's window loads.
extern bool& EsNT;

// One thing the installation could not do, and why.
struct FalloInstalacion
{
    enum Paso
    {
        Carpeta,    // making the files folder `que`
        Permisos,   // letting every user of the computer write in the files folder `que`
        Copia,      // copying the file `que` into the folder `donde`
        Activacion, // making the screen saver the active one
        Registro    // listing the installation among the system's installed programs
    };
    enum Causa
    {
        Falta,      // the file is not in the installer's folder
        SinPermiso, // the system refused: the installer lacks the rights
        Fallida     // any other failure (a target in use, a full disk)
    };
    Paso paso;
    Causa causa;
    QString que;
    QString donde;

    bool operator==(const FalloInstalacion&) const = default;
};

// What the steps run so far could not do, in order; emptied when Crear_Directorios starts.
extern QList<FalloInstalacion>& FallosInstalacion;

// The files the installer's folder must hold, in the order they are copied: the readme, the screen
// saver (`NombreSS` ".scr") and the downloader. Without any of them nothing is copied.
QStringList Archivos_Necesarios();

// The installer's own program, which the installation keeps to remove it later (Programa_Desinstalador).
inline const QString kProgramaInstalador = QStringLiteral("Instalador.exe");
// The name of the installation in the system's list of installed programs.
inline const QString kIdDesinstalacion = QStringLiteral("Abisora");

// Creates the files folder (with every missing folder above it), lets every user of the computer
// write in it (the downloader runs as each of them and fills the shared cache), and makes its five
// cache sub-folders. A files folder that cannot be made or opened to the users is a failure; a cache
// sub-folder that cannot be made is left to the downloader, which makes its folders as it needs them.
void Crear_Directorios();
// Copies, from the installer's own folder, the readme, the screen saver, the downloader and, when it is
// there, the page-check tool for authors into the files folder, replacing older copies; then, when all of
// them were copied, puts the screen saver into the system folder, and then the installer itself, when it
// is there, to Programa_Desinstalador (an older installation's copy in the files folder goes when that is
// elsewhere). When a file of Archivos_Necesarios is missing, or the files folder could not be made,
// nothing is copied.
void Copiar_Programas();
// True when the installation stopped before the copies were complete (its first failure is the files
// folder, its rights or a copy): nothing was activated and no shortcut was made.
bool Instalacion_Detenida();
// True when every step so far was done. When it is false after Copiar_Programas the installation stops
// there: an active screen saver, a recorded files folder or a shortcut would lead to a program that is
// not there.
bool Programas_Copiados();
// Makes the screen saver in the system folder the system's active screen saver, for this user and
// for every other user at their next sign-in, then records the files folder in the settings
// (`Grabar_Directorio_Archivos`). A refused or failed activation is noted.
void Activar_Salvapantallas();

// Lists the installation among the system's installed programs, with the commands that remove it
// through Programa_Desinstalador (asking first, or without a question). Nothing is listed when that
// program is not there. A refused or failed entry is noted.
void Registrar_Desinstalacion();

// Where the installation keeps the installer to remove it later: on Windows in the system folder, which
// only administrators can change (the removal runs as one); elsewhere its copy in the files folder.
QString Programa_Desinstalador();

// The short form of a path, where the system has one.
QString Ruta_Corta(const QString& ruta);
// The system folder: where the system looks for the screen saver.
QString Directorio_Sistema();
bool Es_NT();

// One line that says what a failure left undone and why, for the wizard's final screen.
QString Texto_Fallo(const FalloInstalacion& fallo);

// The folder the files to install are taken from: the installer's own folder.
QString Carpeta_Instalador();
// For tests: take the files from `carpeta`; empty text returns to the installer's own folder.
void Fijar_Carpeta_Instalador(const QString& carpeta);

// The installation's state (NombreSS, EsNT, FallosInstalacion and the folder of Fijar_Carpeta_Instalador)
// kept in one record, as at the start: the default name, nothing failed, the installer's own folder
// (between tests).
void Reiniciar_Instalacion();

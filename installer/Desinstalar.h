#pragma once
// The removal of an installation: every step of the installation undone, in the reverse order. It
// works on `Opciones.DirectorioArchivos` and `NombreSS` and notes what it could not remove.

#include "platform/screensaver.h"

#include <QList>
#include <QString>
#include <QStringList>

// One thing the removal could not remove, as the user reads it, and why.
struct FalloDesinstalacion
{
    QString que;
    platform::Resultado causa;

    bool operator==(const FalloDesinstalacion&) const = default;
};

// What the last removal could not remove, in order.
extern QList<FalloDesinstalacion>& FallosDesinstalacion;

// Removes, in this order: the shortcuts and the program group; the active screen saver wherever it
// still names Abisora (a screen saver chosen since is kept) and its activation for the users who have
// not signed in since the installation; the screen saver's copy in the system
// folder; the programs, the readme, the catalogue and the downloaded tesvos in the files folder; the
// settings of the machine and of this user. When all of that was removed, also the removal's own
// program (Programa_Desinstalador, and an older installation's copy in the files folder) and the log, the
// files folder when nothing else is left in it, and the entry among the installed programs; otherwise those
// stay, so that the removal can be run again from there. What is not there counts as removed, so a removal
// run twice, or over a half-removed installation, ends well.
void Desinstalar();

// True when the files folder still holds something the removal did not know (kept, not a failure).
bool Quedo_Carpeta();

// One line that says what could not be removed and why.
QString Texto_Fallo_Desinstalacion(const FalloDesinstalacion& fallo);

// The name of the log file that unattended runs write into the files folder.
inline const QString kArchivoRegistro = QStringLiteral("Instalador.log");

// The removal's state (its failures and whether the folder stayed), as at the start (between tests).
void Reiniciar_Desinstalacion();

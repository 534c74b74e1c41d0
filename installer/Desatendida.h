#pragma once
// The installer's runs without the wizard: the unattended installation (/S) and the removal
// (/DESINSTALAR), each ending with an exit status (installer/Orden.h) and, when something could not be
// done, the reasons on standard error and in the log file of the files folder.

#include "installer/Orden.h"

#include <QStringList>

// Installs as the wizard does, with its rule for the folder (/D=, or the one an earlier installation
// recorded, or the installer's own; "\KVTSS" added when it does not end so) and the shortcut blocks of
// the command line. As in the wizard, nothing is activated when the programs could not be copied.
int Instalar_Sin_Ventana(const OrdenInstalador& orden);

// Removes the installation of the folder given with /D=, else of the recorded one (never the folder
// the removal runs from). Run from that folder, the removal runs from a copy of the installer in the
// temporary folder so that the folder can go; run from the system folder, its own file there is moved
// out as it is removed. Unless silent it asks once before and shows what it did afterwards.
int Ejecutar_Desinstalacion(const OrdenInstalador& orden);

// Adds the lines to the log file of the files folder (kArchivoRegistro), after the date and time;
// into the temporary folder when the files folder is not there. The file written.
QString Escribir_Registro(const QStringList& lineas);

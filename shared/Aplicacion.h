#pragma once
// Start-up common to the three programs.

#include <QStringList>

class QApplication;

// Installs the font look-alikes for the Windows faces the windows are designed with.
void Preparar_Fuentes();

// The command-line text after the program name: the arguments joined by one blank, as the
// operating system passes it to a Windows program.
QString Linea_De_Comandos(const QStringList& argumentos);

#pragma once
// Start-up common to the three programs.

#include <QStringList>

class QApplication;

// Installs the font look-alikes for the Windows faces the windows are designed with.
void Preparar_Fuentes();

// The face to ask for when a window is designed with `familia`: that face when it scales, else its
// first scalable look-alike. A face the system has only as a bitmap font (Windows' "MS Sans Serif")
// comes in a few fixed sizes: Qt draws it one size larger than designed and never bold, and the
// designed captions no longer fit their controls.
QString Familia_De_Diseno(const QString& familia);

// The command-line text after the program name: the arguments joined by one blank, as the
// operating system passes it to a Windows program.
QString Linea_De_Comandos(const QStringList& argumentos);

// The program's arguments, its own name first, as text; for the checks made before the application
// object exists.
QStringList Argumentos(int argc, char* argv[]);

// True when the command line asks for the program's usage: "--help" or "-h" as its first argument.
// The program then prints its usage (Mostrar_Uso) and ends without starting anything, and without a
// display.
bool Pide_Ayuda(const QStringList& argumentos);
// Prints a program's usage on its standard output.
void Mostrar_Uso(const QString& uso);

#pragma once
// The installer's command line: the wizard without switches; the switches administrators know from
// other installers for an unattended installation (/S, and /D=<folder> last on the line); switches of
// its own for the shortcut blocks and for the removal.

#include <QString>

struct OrdenInstalador
{
    enum Accion
    {
        Asistente,   // the wizard
        Instalar,    // an installation without any window (/S)
        Desinstalar, // the removal (/DESINSTALAR), asking first unless /S
        Ayuda,       // the usage text
        Error        // a switch that is not known: the usage text, exit status 2
    };
    Accion accion = Asistente;
    bool silencioso = false;
    // The folder of /D=, as given; empty when the line has none.
    QString carpeta;
    // The shortcut blocks (/ICONOS=); all three unless the line says otherwise.
    bool escritorio = true;
    bool inicio = true;
    bool programas = true;
    // For Error: the switch that was not understood.
    QString invalido;
};

// Exit statuses of the installer.
constexpr int kSalidaBien = 0; // everything was done
constexpr int kSalidaIncompleta =
    1;                        // something could not be done: the reason is on standard error and in the log
constexpr int kSalidaUso = 2; // a switch that is not known
constexpr int kSalidaCancelada = 3; // the user answered No to the removal's question

// Reads the arguments that follow the program's name, as one text (platform::LineaDeOrdenes). Switches
// are taken without regard to case. "/D=" takes the rest of the line as the folder, blanks included.
OrdenInstalador Leer_Orden(const QString& linea);

// The usage text of "--help" and "/?".
QString Texto_Uso();

// The window part of Halvex.exe: everything that needs the widget library starts here, so that a
// hidden run starts without it (platform/modulos.h). Serves the window for the user, a run started
// by "/c", and the copy that only shows the box about a page without a title.

#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "downloader/frmMain.h"
#include "platform/modulos.h"
#include "shared/Aplicacion.h"

#include <QApplication>

extern "C" int abisora_modulo_ventanas(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.value(1) == kSwitchAviso) {
        const int ms = argumentos.value(2).toInt();
        Caja_Mensaje(kTextoSinNombre, ms > 0 ? ms : VistaOculta::msAviso);
        return 0;
    }
    // The program ends when its window is unloaded or when a run ends it, not when a message box
    // closes while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    return Ejecutar_Programa(Linea_De_Comandos(argumentos));
}

#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "downloader/frmMain.h"
#include "platform/system.h"
#include "shared/Aplicacion.h"
#include "shared/CarpetaPorUsuario.h"

#include <QApplication>

namespace {

// The window for the user, a run started by "/c", and the copy that only shows the box about a page
// without a title.
int Con_Ventana(int argc, char* argv[])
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

} // namespace

int main(int argc, char* argv[])
{
    const QStringList argumentos = Argumentos(argc, argv);
    if (Pide_Ayuda(argumentos)) {
        Mostrar_Uso(Uso_Descargador());
        return 0;
    }
    // A hidden run and the login step make no window, so they need no display.
    const bool listar = argumentos.value(1) == kSwitchListarEnXScreensaver;
    if (!listar && !Es_Corrida_Oculta(Linea_De_Comandos(argumentos)))
        return Con_Ventana(argc, argv);
    QCoreApplication app(argc, argv);
    if (listar)
        return Listar_Salvapantallas_Del_Paquete(platform::CarpetaPrograma()) ? 0 : 1;
    return Ejecutar_Programa(Linea_De_Comandos(QCoreApplication::arguments()));
}

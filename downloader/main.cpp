#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "platform/modulos.h"
#include "platform/system.h"
#include "shared/Aplicacion.h"
#include "shared/CarpetaPorUsuario.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    const QStringList argumentos = Argumentos(argc, argv);
    if (Pide_Ayuda(argumentos)) {
        Mostrar_Uso(Uso_Descargador());
        return 0;
    }
    // A hidden run makes no window, so it starts without the window libraries and without a display;
    // everything else is the window part's (downloader/ModuloVentana.cpp).
    if (argumentos.value(1) != kSwitchListarEnXScreensaver &&
        !Es_Corrida_Oculta(Linea_De_Comandos(argumentos)))
        return platform::EjecutarModuloVentanas(argc, argv);
    QCoreApplication app(argc, argv);
    if (argumentos.value(1) == kSwitchListarEnXScreensaver)
        return Listar_Salvapantallas_Del_Paquete(platform::CarpetaPrograma()) ? 0 : 1;
    return Ejecutar_Programa(Linea_De_Comandos(QCoreApplication::arguments()));
}

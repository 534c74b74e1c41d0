#include "downloader/BasHalvex.h"
#include "platform/internet.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    // The program ends when its window is unloaded or when a run ends it, not when a message box
    // closes while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!Main(Linea_De_Comandos(app.arguments())))
        return 0;
    const int resultado = app.exec();
    platform::CerrarConexionesDescarga();
    return resultado;
}

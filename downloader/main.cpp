#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "downloader/frmMain.h"
#include "platform/internet.h"
#include "shared/Aplicacion.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace {

QStringList Argumentos(int argc, char* argv[])
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return argumentos;
}

// The copy that a hidden run starts to show the box about a page without a title.
int Mostrar_Aviso(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    const int ms = app.arguments().value(2).toInt();
    Caja_Mensaje(kTextoSinNombre, ms > 0 ? ms : VistaOculta::msAviso);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const QStringList argumentos = Argumentos(argc, argv);
    if (argumentos.value(1) == kSwitchAviso)
        return Mostrar_Aviso(argc, argv);
    // A hidden run makes no window, so it starts without the widget library and without a display.
    std::unique_ptr<QCoreApplication> app;
    if (Es_Corrida_Oculta(Linea_De_Comandos(argumentos))) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        Preparar_Fuentes();
        // The program ends when its window is unloaded or when a run ends it, not when a message box
        // closes while the window is hidden.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    if (!Main(Linea_De_Comandos(app->arguments())))
        return 0;
    const int resultado = QCoreApplication::exec();
    platform::CerrarConexionesDescarga();
    return resultado;
}

// The installer: one window that installs the screen saver and the downloader, or, with switches, the
// same installation without any window and the removal of an installation.
#include "installer/Desatendida.h"
#include "installer/Form1.h"
#include "installer/Orden.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    const OrdenInstalador orden = Leer_Orden(platform::LineaDeOrdenes(Argumentos(argc, argv)));
    switch (orden.accion) {
    case OrdenInstalador::Ayuda:
        Mostrar_Uso(Texto_Uso());
        return kSalidaBien;
    case OrdenInstalador::Error:
        platform::EscribirError(QStringLiteral("Opción desconocida: ") + orden.invalido +
                                QStringLiteral("\n\n") + Texto_Uso());
        return kSalidaUso;
    default:
        break;
    }
    // A silent run shows no window at all, and needs no display.
    if (orden.silencioso && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Preparar_Fuentes();
    if (orden.accion == OrdenInstalador::Instalar)
        return Instalar_Sin_Ventana(orden);
    if (orden.accion == OrdenInstalador::Desinstalar)
        return Ejecutar_Desinstalacion(orden);
    Form1 ventana;
    ventana.Preparar(orden);
    ventana.show();
    return app.exec();
}

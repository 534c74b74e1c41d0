// The installer: one window that installs the screen saver and the downloader.
#include "installer/Form1.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (Pide_Ayuda(Argumentos(argc, argv))) {
        Mostrar_Uso(
            QStringLiteral("Uso: Instalador.exe\n"
                           "Instala el salvapantallas Abisora y el programa Halvex, que baja los tesvos,\n"
                           "y crea sus accesos en el menú y en el escritorio. Todo lo elige en su ventana.\n"
                           "\n"
                           "  -h, --help    muestra este texto y termina\n"));
        return 0;
    }
    QApplication app(argc, argv);
    Preparar_Fuentes();
    Form1 ventana;
    ventana.show();
    return app.exec();
}

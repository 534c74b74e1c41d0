/*
 * Prints the usage and ends when help is asked, before the QApplication exists; otherwise Main
 * picks the mode, and the event loop runs only when Main opened a window.
 */
#include "saver/mSSaver.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (Pide_Ayuda(Argumentos(argc, argv))) {
        Mostrar_Uso(Uso_Salvapantallas());
        return 0;
    }
    QApplication app(argc, argv);
    Preparar_Fuentes();
    // A failed integrity check, an unrecognised mode or an unusable preview window ends the
    // program with status 0.
    if (!Main(Linea_De_Comandos(app.arguments())))
        return 0;
    return app.exec();
}

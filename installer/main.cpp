// The installer: one window that installs the screen saver and the downloader.
#include "installer/Form1.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    Form1 ventana;
    ventana.show();
    return app.exec();
}

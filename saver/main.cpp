#include "saver/mSSaver.h"
#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    if (!Main(Linea_De_Comandos(app.arguments())))
        return 0;
    return app.exec();
}

#include "shared/Aplicacion.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Preparar_Fuentes();
    return 0;
}

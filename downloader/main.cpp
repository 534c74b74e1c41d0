#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "platform/modulos.h"
#include "shared/Aplicacion.h"

#include <QCoreApplication>

namespace {

QStringList Argumentos(int argc, char* argv[])
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return argumentos;
}

} // namespace

int main(int argc, char* argv[])
{
    // A hidden run makes no window, so it starts without the window libraries and without a display;
    // everything else is the window part's (downloader/ModuloVentana.cpp).
    if (!Es_Corrida_Oculta(Linea_De_Comandos(Argumentos(argc, argv))))
        return platform::EjecutarModuloVentanas(argc, argv);
    QCoreApplication app(argc, argv);
    return Ejecutar_Programa(Linea_De_Comandos(QCoreApplication::arguments()));
}

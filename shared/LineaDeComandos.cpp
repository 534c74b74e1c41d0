// The command line as a Windows program receives it; apart from the fonts (Aplicacion.cpp) so that a
// program without windows can take it alone.

#include "shared/Aplicacion.h"

#include "platform/system.h"

QString Linea_De_Comandos(const QStringList& argumentos)
{
    return argumentos.mid(1).join(QLatin1Char(' '));
}

QStringList Argumentos(int argc, char* argv[])
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return argumentos;
}

bool Pide_Ayuda(const QStringList& argumentos)
{
    const QString primero = argumentos.value(1);
    return primero == QLatin1String("--help") || primero == QLatin1String("-h");
}

void Mostrar_Uso(const QString& uso)
{
    platform::EscribirEnConsola(uso);
}

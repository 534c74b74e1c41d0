// The command line as a Windows program receives it; apart from the fonts (Aplicacion.cpp) so that a
// program without windows can take it alone.

#include "shared/Aplicacion.h"

QString Linea_De_Comandos(const QStringList& argumentos)
{
    return argumentos.mid(1).join(QLatin1Char(' '));
}

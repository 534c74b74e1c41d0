/*
 * Wraps the platform's shell-link calls, adding a shortcut only after its group is known to exist.
 */
#include "installer/Setup4.h"

#include "installer/ShortcutMaker.h"
#include "platform/shortcuts.h"

void Crear_Vinculo(const QString& grupo, const QString& titulo, const QString& ruta,
                   const QString& argumentos)
{
    if (!Crear_Grupo(grupo))
        return;
    platform::CrearVinculo(grupo, Sin_Comillas(titulo), Sin_Comillas(ruta), argumentos);
}

bool Crear_Grupo(const QString& grupo)
{
    // The start menu itself and the desktop, as Grupo_Vinculo names them, need no group to be
    // made.
    if (grupo == QLatin1String("..") || grupo.trimmed().toUpper() == QLatin1String("..\\..\\DESKTOP"))
        return true;
    if (!Nombre_Valido(grupo))
        return false;
    const QString nombre = Comillas_a_Apostrofes(grupo);
    if (nombre.isEmpty())
        return false;
    return platform::CrearGrupoProgramas(nombre);
}

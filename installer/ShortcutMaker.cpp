#include "installer/ShortcutMaker.h"

#include "installer/Setup4.h"
#include "platform/shortcuts.h"
#include "resources/recursos.h"

void Agregar_Icono(const QString& carpeta, const QString& archivo, const QString& titulo, int lugar,
                   const QString& subcarpeta, const QString& argumentos)
{
    // The shell-link library is the one route on this system; the recent-documents trick that stands
    // in for a missing library exists only where that library can be missing.
    Crear_Vinculo(Grupo_Vinculo(lugar, subcarpeta), titulo, carpeta + QLatin1Char('\\') + archivo,
                  argumentos);
}

void Instalar_Icono(const QString& carpeta, const QString& archivo, const QString& icono)
{
    platform::InstalarIcono(carpeta + QLatin1Char('\\') + archivo, icono, Icono_Programa(icono));
}

QString Grupo_Vinculo(int lugar, const QString& subcarpeta)
{
    if (lugar == kEscritorio)
        return QStringLiteral("..\\..\\Desktop");
    if (subcarpeta == QLatin1String("\\"))
        return QStringLiteral("..");
    return subcarpeta;
}

bool Nombre_Valido(const QString& nombre)
{
    static const QString prohibidos = QStringLiteral("\\/:*?\"<>|");
    if (nombre.size() >= 260)
        return false;
    for (const QChar c : nombre) {
        if (prohibidos.contains(c))
            return false;
    }
    return true;
}

QString Sin_Comillas(const QString& texto)
{
    const QString recortado = texto.trimmed();
    if (recortado.size() >= 2 && recortado.startsWith(QLatin1Char('"')) &&
        recortado.endsWith(QLatin1Char('"')))
        return recortado.mid(1, recortado.size() - 2);
    return recortado;
}

QString Comillas_a_Apostrofes(const QString& texto)
{
    QString resultado = texto;
    return resultado.replace(QLatin1Char('"'), QLatin1Char('\''));
}

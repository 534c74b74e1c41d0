/*
 * Makes and removes the installer's shortcuts from one table of three programs. Each block maps to
 * a place, a group name and a count of leading table entries, so the table's order decides what a
 * block holds. Agregar_Iconos installs each icon and then adds its link through Setup4, and
 * Quitar_Iconos walks the same blocks to remove the links by caption. The name helpers serve
 * Setup4's group checks.
 */
#include "installer/ShortcutMaker.h"

#include "installer/Instalar.h"
#include "installer/Setup4.h"
#include "platform/shortcuts.h"
#include "resources/recursos.h"
#include "shared/Opciones.h"

namespace {

struct Icono
{
    const char* archivo;
    const char* titulo;
    // Takes the system folder instead of Opciones.DirectorioArchivos as the file's folder.
    bool enCarpetaSistema;
    const char* icono;
};

// The downloader, the screen saver and the readme; the start menu's block takes the first two.
const Icono kIconos[] = {
    {"Halvex.exe", "Actualizar Abisora", false, "halvex"},
    {"Abisora.scr", "Abisora", true, "abisora"},
    {"Leeme.txt", "Leeme del Abisora", false, "abisora"},
};

struct Bloque
{
    int lugar;
    QString subcarpeta;
    // How many leading entries of kIconos the block takes; the start menu's 2 leaves out the
    // readme.
    int cuantos;
    const char* nombre; // where, as the user reads it
};

Bloque BloqueDe(BloqueIconos bloque)
{
    switch (bloque) {
    case BloqueIconos::Escritorio:
        return {kEscritorio, QStringLiteral("\\"), 3, "el escritorio"};
    case BloqueIconos::Inicio:
        return {kMenuInicio, QStringLiteral("\\"), 2, "el menú de inicio"};
    case BloqueIconos::Programas:
        break;
    }
    // Programas and any value outside the enum come here.
    return {kMenuInicio, kGrupoProgramas, 3, "el grupo de programas"};
}

} // namespace

void Agregar_Iconos(BloqueIconos cual)
{
    const Bloque bloque = BloqueDe(cual);
    for (int i = 0; i < bloque.cuantos; ++i) {
        const Icono& icono = kIconos[i];
        // For example, the start menu block adds Halvex.exe from the files folder and Abisora.scr
        // from Directorio_Sistema(), both in the group "..".
        const QString carpeta = icono.enCarpetaSistema ? Directorio_Sistema() : Opciones.DirectorioArchivos;
        Instalar_Icono(carpeta, QLatin1String(icono.archivo), QLatin1String(icono.icono));
        Agregar_Icono(carpeta, QLatin1String(icono.archivo), QLatin1String(icono.titulo), bloque.lugar,
                      bloque.subcarpeta, QString());
    }
}

QStringList Quitar_Iconos()
{
    QStringList quedan;
    for (BloqueIconos cual : {BloqueIconos::Escritorio, BloqueIconos::Inicio, BloqueIconos::Programas}) {
        const Bloque bloque = BloqueDe(cual);
        const QString grupo = Grupo_Vinculo(bloque.lugar, bloque.subcarpeta);
        for (int i = 0; i < bloque.cuantos; ++i) {
            // A shortcut that cannot be removed is noted by its caption and place, and the walk
            // goes on with the rest.
            if (!platform::QuitarVinculo(grupo, QLatin1String(kIconos[i].titulo)))
                quedan << QStringLiteral("\"%1\" en %2")
                              .arg(QLatin1String(kIconos[i].titulo), QLatin1String(bloque.nombre));
        }
    }
    if (!platform::QuitarGrupoProgramas(kGrupoProgramas))
        quedan << QStringLiteral("el grupo de programas \"%1\"").arg(kGrupoProgramas);
    return quedan;
}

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
    // The desktop ignores subcarpeta.
    if (lugar == kEscritorio)
        return QStringLiteral("..\\..\\Desktop");
    if (subcarpeta == QLatin1String("\\"))
        return QStringLiteral("..");
    return subcarpeta;
}

bool Nombre_Valido(const QString& nombre)
{
    static const QString prohibidos = QStringLiteral("\\/:*?\"<>|");
    // A name of 259 characters passes and one of 260 fails; an empty name passes here, and
    // Crear_Grupo refuses it afterwards.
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
    // Only one enclosing pair goes: `"a"b"` becomes `a"b`, and a lone quote stays.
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

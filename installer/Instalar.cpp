#include "installer/Instalar.h"

#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/CarpetaPorUsuario.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString NombreSS = QStringLiteral("Abisora");
bool EsNT = false;
QStringList ArchivosNoCopiados;

namespace {

QString carpetaInstaladorFijada;

void Crear_Carpeta(const QString& ruta)
{
    if (!platform::ExisteCarpeta(ruta))
        QDir().mkdir(platform::RutaLocal(ruta));
}

void Anotar_Fallo(const QString& archivo)
{
    if (!ArchivosNoCopiados.contains(archivo))
        ArchivosNoCopiados << archivo;
}

// Copies `archivo` of the installer's folder into the files folder when it is there; a copy that fails
// is noted. The copy replaces an older one in one step, so a failed copy leaves the older file whole
// and a program that runs from the older file keeps running; a link in the files folder is replaced,
// never written through.
void Copiar_Si_Existe(const QString& archivo)
{
    if (!QFileInfo::exists(archivo))
        return;
    if (!platform::CopiarEnCarpeta(archivo, Opciones.DirectorioArchivos, archivo))
        Anotar_Fallo(archivo);
}

} // namespace

QString Carpeta_Instalador()
{
    return carpetaInstaladorFijada.isEmpty() ? platform::CarpetaPrograma() : carpetaInstaladorFijada;
}

void Fijar_Carpeta_Instalador(const QString& carpeta)
{
    carpetaInstaladorFijada = carpeta;
}

void Crear_Directorios()
{
    const QString carpeta = platform::RutaLocal(Opciones.DirectorioArchivos);
    if (!platform::ExisteCarpeta(carpeta)) {
        for (qsizetype i = carpeta.indexOf(QLatin1Char('/')); i >= 0;
             i = carpeta.indexOf(QLatin1Char('/'), i + 1)) {
            const QString parte = carpeta.left(i);
            if (!parte.isEmpty())
                Crear_Carpeta(parte);
        }
        Crear_Carpeta(carpeta);
    }
    for (const char* subcarpeta : kSubcarpetasArchivos)
        Crear_Carpeta(Opciones.DirectorioArchivos + QLatin1Char('\\') + QLatin1String(subcarpeta));
}

void Copiar_Programas()
{
    ArchivosNoCopiados.clear();
    QDir::setCurrent(Carpeta_Instalador());
    const QString carpeta = Opciones.DirectorioArchivos + QLatin1Char('\\');
    const QString salvapantallas = NombreSS + QStringLiteral(".scr");

    Copiar_Si_Existe(QStringLiteral("Leeme.txt"));
    Copiar_Si_Existe(salvapantallas);
    Copiar_Si_Existe(QStringLiteral("Halvex.exe"));
    // The page-check tool for the authors of tesvo pages; only some builds carry it.
    Copiar_Si_Existe(QStringLiteral("tesvocheck"));
    // The system folder gets the screen saver last, and only when every copy into the files folder
    // worked: it must never lead to a program that is not there.
    if (Programas_Copiados() && QFileInfo::exists(salvapantallas) &&
        !platform::PonerEnCarpetaSistema(salvapantallas, carpeta + salvapantallas,
                                         Directorio_Sistema() + QLatin1Char('\\') + salvapantallas))
        Anotar_Fallo(salvapantallas);
}

bool Programas_Copiados()
{
    return ArchivosNoCopiados.isEmpty();
}

void Activar_Salvapantallas()
{
    const QString programa =
        Ruta_Corta(Directorio_Sistema() + QLatin1Char('\\') + NombreSS + QStringLiteral(".scr"));
    platform::ActivarSalvapantallas(programa);
    Grabar_Directorio_Archivos();
}

QString Ruta_Corta(const QString& ruta)
{
    return platform::RutaCorta(ruta);
}

QString Directorio_Sistema()
{
    return platform::CarpetaSistema();
}

bool Es_NT()
{
    return platform::EsFamiliaNT();
}

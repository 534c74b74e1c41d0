#include "installer/Instalar.h"

#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

QString NombreSS = QStringLiteral("Abisora");
bool EsNT = false;
QStringList ArchivosNoCopiados;

namespace {

QString carpetaInstaladorFijada;

// The cache sub-folders of the files folder.
const char* const kSubcarpetas[] = {"\\htmtesvo", "\\fototesv", "\\fondos", "\\Botones", "\\Varios"};

void Crear_Carpeta(const QString& ruta)
{
    if (!platform::ExisteCarpeta(ruta))
        QDir().mkdir(platform::RutaLocal(ruta));
}

// Copies a file over an older copy. The new copy is written beside the target and then moved into its
// place in one step, so a failed copy leaves the older file whole, and a program that is running
// from the older file keeps running.
bool Copiar_Archivo(const QString& origen, const QString& destino)
{
    const QString local = platform::RutaLocal(destino);
    const QString temporal = local + QStringLiteral(".nuevo");
    QFile::remove(temporal);
    if (!QFile::copy(origen, temporal))
        return false;
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporal.toStdU16String()),
                            std::filesystem::path(local.toStdU16String()), error);
    if (error) {
        QFile::remove(temporal);
        return false;
    }
    return true;
}

void Anotar_Fallo(const QString& archivo)
{
    if (!ArchivosNoCopiados.contains(archivo))
        ArchivosNoCopiados << archivo;
}

// Copies `archivo` of the installer's folder to `destino` when it is there; a copy that fails is noted.
void Copiar_Si_Existe(const QString& archivo, const QString& destino)
{
    if (!QFileInfo::exists(archivo))
        return;
    if (!Copiar_Archivo(archivo, destino))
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
    for (const char* subcarpeta : kSubcarpetas)
        Crear_Carpeta(Opciones.DirectorioArchivos + QLatin1String(subcarpeta));
}

void Copiar_Programas()
{
    ArchivosNoCopiados.clear();
    QDir::setCurrent(Carpeta_Instalador());
    const QString carpeta = Opciones.DirectorioArchivos + QLatin1Char('\\');
    const QString salvapantallas = NombreSS + QStringLiteral(".scr");

    Copiar_Si_Existe(QStringLiteral("Leeme.txt"), carpeta + QStringLiteral("Leeme.txt"));
    if (QFileInfo::exists(salvapantallas) &&
        !platform::PonerEnCarpetaSistema(salvapantallas, carpeta + salvapantallas,
                                         Directorio_Sistema() + QLatin1Char('\\') + salvapantallas))
        Anotar_Fallo(salvapantallas);
    Copiar_Si_Existe(salvapantallas, carpeta + salvapantallas);
    Copiar_Si_Existe(QStringLiteral("Halvex.exe"), carpeta + QStringLiteral("Halvex.exe"));
    // The page-check tool for the authors of tesvo pages; only some builds carry it.
    Copiar_Si_Existe(QStringLiteral("tesvocheck"), carpeta + QStringLiteral("tesvocheck"));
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

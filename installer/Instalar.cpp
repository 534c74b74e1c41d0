#include "installer/Instalar.h"

#include "platform/screensaver.h"
#include "platform/system.h"
#include "shared/CarpetaPorUsuario.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The module's state: the name and system family the wizard set, what the steps could not do, and the
// folder a test takes the files from.
struct EstadoInstalacion
{
    QString NombreSS = QStringLiteral("Abisora");
    bool EsNT = false;
    QList<FalloInstalacion> FallosInstalacion;
    QString carpetaInstaladorFijada;
};

EstadoInstalacion estado;

} // namespace

QString& NombreSS = estado.NombreSS;
bool& EsNT = estado.EsNT;
QList<FalloInstalacion>& FallosInstalacion = estado.FallosInstalacion;

void Reiniciar_Instalacion()
{
    estado = EstadoInstalacion{};
}

namespace {

void Anotar(FalloInstalacion::Paso paso, platform::Resultado resultado, const QString& que,
            const QString& donde = {})
{
    if (resultado == platform::Resultado::Hecho)
        return;
    FallosInstalacion.append({paso,
                              resultado == platform::Resultado::SinPermiso ? FalloInstalacion::SinPermiso
                                                                           : FalloInstalacion::Fallida,
                              que, donde});
}

platform::Resultado Crear_Carpeta(const QString& ruta)
{
    if (platform::ExisteCarpeta(ruta))
        return platform::Resultado::Hecho;
    return platform::CrearCarpeta(ruta);
}

// The files folder as the user reads it.
QString Carpeta_Archivos()
{
    return QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos));
}

// Copies `archivo` of the installer's folder into the files folder. The copy replaces an older one in
// one step, so a failed copy leaves the older file whole and a program that runs from the older file
// keeps running; a link in the files folder is replaced, never written through.
void Copiar(const QString& archivo)
{
    Anotar(FalloInstalacion::Copia, platform::CopiarEnCarpeta(archivo, Opciones.DirectorioArchivos, archivo),
           archivo, Carpeta_Archivos());
}

// The installer's copy in the files folder.
QString En_Carpeta_Archivos()
{
    return Opciones.DirectorioArchivos + QLatin1Char('\\') + kProgramaInstalador;
}

// The installer, which removes the installation later, to where the installation keeps it. A copy that
// an older installation kept in the files folder goes once the new one is in place elsewhere, unless the
// installer runs from it.
void Copiar_Desinstalador()
{
    if (!QFileInfo::exists(kProgramaInstalador))
        return;
    const QString programa = Programa_Desinstalador();
    const QFileInfo destino(platform::RutaLocal(programa));
    const platform::Resultado copia =
        platform::CopiarEnCarpeta(kProgramaInstalador, destino.path(), destino.fileName());
    Anotar(FalloInstalacion::Copia, copia, destino.fileName(), QDir::toNativeSeparators(destino.path()));
    const QString anterior = En_Carpeta_Archivos();
    if (copia == platform::Resultado::Hecho && programa != anterior &&
        QFileInfo(platform::RutaLocal(anterior)) != QFileInfo(kProgramaInstalador))
        platform::BorrarArchivo(anterior, true);
}

} // namespace

QString Programa_Desinstalador()
{
    return platform::ProgramaDesinstalador(En_Carpeta_Archivos());
}

QString Carpeta_Instalador()
{
    return estado.carpetaInstaladorFijada.isEmpty() ? platform::CarpetaPrograma()
                                                    : estado.carpetaInstaladorFijada;
}

void Fijar_Carpeta_Instalador(const QString& carpeta)
{
    estado.carpetaInstaladorFijada = carpeta;
}

QStringList Archivos_Necesarios()
{
    return {QStringLiteral("Leeme.txt"), NombreSS + QStringLiteral(".scr"), QStringLiteral("Halvex.exe")};
}

void Crear_Directorios()
{
    FallosInstalacion.clear();
    const QString carpeta = platform::RutaLocal(Opciones.DirectorioArchivos);
    if (!platform::ExisteCarpeta(carpeta)) {
        for (qsizetype i = carpeta.indexOf(QLatin1Char('/')); i >= 0;
             i = carpeta.indexOf(QLatin1Char('/'), i + 1)) {
            const QString parte = carpeta.left(i);
            if (!parte.isEmpty())
                Crear_Carpeta(parte);
        }
        // The folders above it may be refused while it exists already; what counts is this one.
        Anotar(FalloInstalacion::Carpeta, Crear_Carpeta(carpeta), Carpeta_Archivos());
    }
    if (!Programas_Copiados())
        return;
    // Before the sub-folders and the copies, which take the rights of the folder they are made in.
    Anotar(FalloInstalacion::Permisos, platform::AbrirCarpetaAUsuarios(Opciones.DirectorioArchivos),
           Carpeta_Archivos());
    if (!Programas_Copiados())
        return;
    for (const char* subcarpeta : kSubcarpetasArchivos)
        Crear_Carpeta(Opciones.DirectorioArchivos + QLatin1Char('\\') + QLatin1String(subcarpeta));
}

void Copiar_Programas()
{
    if (!Programas_Copiados())
        return;
    QDir::setCurrent(Carpeta_Instalador());
    const QStringList necesarios = Archivos_Necesarios();
    for (const QString& archivo : necesarios) {
        if (!QFileInfo(archivo).isFile())
            FallosInstalacion.append({FalloInstalacion::Copia, FalloInstalacion::Falta, archivo, {}});
    }
    if (!Programas_Copiados())
        return;

    for (const QString& archivo : necesarios)
        Copiar(archivo);
    // The page-check tool for the authors of tesvo pages, which only some builds carry.
    if (QFileInfo::exists(QStringLiteral("tesvocheck")))
        Copiar(QStringLiteral("tesvocheck"));
    // The system folder gets the screen saver only when every copy into the files folder worked: it
    // must never lead to a program that is not there. The removal's program comes last.
    if (!Programas_Copiados())
        return;
    const QString salvapantallas = NombreSS + QStringLiteral(".scr");
    Anotar(FalloInstalacion::Copia,
           platform::PonerEnCarpetaSistema(salvapantallas,
                                           Opciones.DirectorioArchivos + QLatin1Char('\\') + salvapantallas,
                                           Directorio_Sistema() + QLatin1Char('\\') + salvapantallas),
           salvapantallas, QDir::toNativeSeparators(platform::RutaLocal(Directorio_Sistema())));
    if (Programas_Copiados())
        Copiar_Desinstalador();
}

bool Programas_Copiados()
{
    return FallosInstalacion.isEmpty();
}

bool Instalacion_Detenida()
{
    if (FallosInstalacion.isEmpty())
        return false;
    const FalloInstalacion::Paso primero = FallosInstalacion.first().paso;
    return primero == FalloInstalacion::Carpeta || primero == FalloInstalacion::Permisos ||
           primero == FalloInstalacion::Copia;
}

void Activar_Salvapantallas()
{
    const QString programa =
        Ruta_Corta(Directorio_Sistema() + QLatin1Char('\\') + NombreSS + QStringLiteral(".scr"));
    Anotar(FalloInstalacion::Activacion, platform::ActivarSalvapantallas(programa), programa);
    Anotar(FalloInstalacion::Activacion,
           platform::ActivarAlIniciarSesion(kIdDesinstalacion, QStringLiteral("Abisora"),
                                            QStringLiteral(ABISORA_VERSION), programa),
           programa);
    Grabar_Directorio_Archivos();
}

namespace {

// The size of the installed programs and readme, in kilobytes rounded up.
qint64 Kilobytes_Instalados()
{
    qint64 bytes = QFileInfo(platform::RutaLocal(Programa_Desinstalador())).size();
    const QStringList archivos = Archivos_Necesarios() << QStringLiteral("tesvocheck");
    for (const QString& archivo : archivos)
        bytes +=
            QFileInfo(platform::RutaLocal(Opciones.DirectorioArchivos + QLatin1Char('\\') + archivo)).size();
    return (bytes + 1023) / 1024;
}

} // namespace

void Registrar_Desinstalacion()
{
    const QString programa = Programa_Desinstalador();
    if (!platform::ExisteArchivo(programa))
        return;
    const QString carpeta = Carpeta_Archivos();
    // The folder goes last on the line, where the removal takes everything after "/D=" as it is.
    const QString comando = QLatin1Char('"') + QDir::toNativeSeparators(platform::RutaLocal(programa)) +
                            QStringLiteral("\" /DESINSTALAR");
    platform::FichaDesinstalacion ficha;
    ficha.nombre = QStringLiteral("Abisora");
    ficha.editor = QStringLiteral("KVT");
    ficha.version = QStringLiteral(ABISORA_VERSION);
    ficha.carpeta = carpeta;
    ficha.icono = Opciones.DirectorioArchivos + QLatin1Char('\\') + NombreSS + QStringLiteral(".scr");
    ficha.desinstalar = comando + QStringLiteral(" /D=") + carpeta;
    ficha.desinstalarMudo = comando + QStringLiteral(" /S /D=") + carpeta;
    ficha.kilobytes = Kilobytes_Instalados();
    Anotar(FalloInstalacion::Registro, platform::RegistrarDesinstalacion(kIdDesinstalacion, ficha), carpeta);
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

QString Texto_Fallo(const FalloInstalacion& fallo)
{
    const bool sinPermiso = fallo.causa == FalloInstalacion::SinPermiso;
    switch (fallo.paso) {
    case FalloInstalacion::Carpeta:
        return (sinPermiso ? QStringLiteral("Sin permiso para crear la carpeta ")
                           : QStringLiteral("No se pudo crear la carpeta ")) +
               fallo.que + QLatin1Char('.');
    case FalloInstalacion::Permisos:
        return (sinPermiso ? QStringLiteral("Sin permiso para dejar que todos los usuarios del equipo "
                                            "escriban en la carpeta ")
                           : QStringLiteral("No se pudo dejar que todos los usuarios del equipo escriban en "
                                            "la carpeta ")) +
               fallo.que + QLatin1Char('.');
    case FalloInstalacion::Copia:
        if (fallo.causa == FalloInstalacion::Falta)
            return QStringLiteral("Falta ") + fallo.que + QStringLiteral(" junto al instalador.");
        return (sinPermiso ? QStringLiteral("Sin permiso para copiar ")
                           : QStringLiteral("No se pudo copiar ")) +
               fallo.que + QStringLiteral(" en ") + fallo.donde + QLatin1Char('.');
    case FalloInstalacion::Activacion:
        break;
    case FalloInstalacion::Registro:
        return sinPermiso ? QStringLiteral("Sin permiso para agregar Abisora a las aplicaciones instaladas.")
                          : QStringLiteral("No se pudo agregar Abisora a las aplicaciones instaladas.");
    }
    return sinPermiso ? QStringLiteral("Sin permiso para configurar el salvapantallas como activo.")
                      : QStringLiteral("No se pudo configurar el salvapantallas como activo.");
}

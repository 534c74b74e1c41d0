#include "installer/Desinstalar.h"

#include "installer/Instalar.h"
#include "installer/ShortcutMaker.h"
#include "platform/system.h"
#include "shared/CarpetaPorUsuario.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct EstadoDesinstalacion
{
    QList<FalloDesinstalacion> fallos;
    bool quedoCarpeta = false;
};

EstadoDesinstalacion estado;

void Anotar(platform::Resultado resultado, const QString& que)
{
    if (resultado != platform::Resultado::Hecho)
        estado.fallos.append({que, resultado});
}

QString En_Carpeta(const QString& nombre)
{
    return Opciones.DirectorioArchivos + QLatin1Char('\\') + nombre;
}

QString Nativa(const QString& ruta)
{
    return QDir::toNativeSeparators(platform::RutaLocal(ruta));
}

bool Carpeta_Es_Enlace(const QString& carpeta)
{
    const QFileInfo info(QDir::cleanPath(platform::RutaLocal(carpeta)));
    return info.isSymbolicLink() || info.isJunction();
}

} // namespace

QList<FalloDesinstalacion>& FallosDesinstalacion = estado.fallos;

void Reiniciar_Desinstalacion()
{
    estado = EstadoDesinstalacion{};
}

bool Quedo_Carpeta()
{
    return estado.quedoCarpeta;
}

void Desinstalar()
{
    estado = EstadoDesinstalacion{};
    const QStringList iconos = Quitar_Iconos();
    for (const QString& icono : iconos)
        Anotar(platform::Resultado::Fallido, QStringLiteral("el acceso ") + icono);

    const QString salvapantallas = NombreSS + QStringLiteral(".scr");
    const QString enSistema = Directorio_Sistema() + QLatin1Char('\\') + salvapantallas;
    Anotar(platform::DesactivarSalvapantallas(enSistema), QStringLiteral("el salvapantallas activo"));
    Anotar(platform::QuitarActivacionAlIniciarSesion(kIdDesinstalacion),
           QStringLiteral("la activación del salvapantallas para los demás usuarios"));
    Anotar(platform::BorrarArchivo(enSistema), Nativa(enSistema));

    // Without a files folder (none given, none recorded) only the rest is removed. Nor is anything removed
    // through a files folder that is a link: users may write beside it, so one of them could have put a
    // link to another folder in its place, and the removal, which runs as an administrator, would delete
    // files of these names there.
    const bool conCarpeta = !Opciones.DirectorioArchivos.trimmed().isEmpty();
    if (conCarpeta && Carpeta_Es_Enlace(Opciones.DirectorioArchivos)) {
        Anotar(platform::Resultado::SinPermiso,
               Nativa(Opciones.DirectorioArchivos) + QStringLiteral(", que es un enlace a otra carpeta"));
        return;
    }
    // The programs and what the downloader keeps: its catalogue and the cache folders.
    for (const QString& archivo : {salvapantallas, QStringLiteral("Halvex.exe"), QStringLiteral("Leeme.txt"),
                                   QStringLiteral("tesvocheck"), QStringLiteral("Abisora.ini")}) {
        if (conCarpeta)
            Anotar(platform::BorrarArchivo(En_Carpeta(archivo)), Nativa(En_Carpeta(archivo)));
    }
    for (const char* subcarpeta : kSubcarpetasArchivos) {
        if (conCarpeta)
            Anotar(platform::BorrarArbol(En_Carpeta(QLatin1String(subcarpeta))),
                   Nativa(En_Carpeta(QLatin1String(subcarpeta))));
    }

    Anotar(platform::BorrarClaveAjustes(true, kClaveAbisora), QStringLiteral("la configuración del equipo"));
    Anotar(platform::BorrarClaveAjustes(false, kClaveAbisora),
           QStringLiteral("la configuración del usuario"));
    if (!estado.fallos.isEmpty())
        return;

    // The removal's own program where the installation keeps it, and the copy that older installations
    // kept in the files folder.
    const QString programa = Programa_Desinstalador();
    const QString enCarpeta = En_Carpeta(kProgramaInstalador);
    if (programa != enCarpeta)
        Anotar(platform::BorrarArchivo(programa, true), Nativa(programa));
    if (conCarpeta) {
        Anotar(platform::BorrarArchivo(enCarpeta, true), Nativa(enCarpeta));
        Anotar(platform::BorrarArchivo(En_Carpeta(kArchivoRegistro)), Nativa(En_Carpeta(kArchivoRegistro)));
        // Files of the user's own in the folder keep it.
        estado.quedoCarpeta =
            platform::BorrarCarpetaVacia(Opciones.DirectorioArchivos) != platform::Resultado::Hecho &&
            platform::ExisteCarpeta(Opciones.DirectorioArchivos);
    }
    Anotar(platform::QuitarRegistroDesinstalacion(kIdDesinstalacion),
           QStringLiteral("la entrada de Abisora en las aplicaciones instaladas"));
}

QString Texto_Fallo_Desinstalacion(const FalloDesinstalacion& fallo)
{
    switch (fallo.causa) {
    case platform::Resultado::SinPermiso:
        return QStringLiteral("Sin permiso para quitar ") + fallo.que + QLatin1Char('.');
    case platform::Resultado::Fallido:
    case platform::Resultado::Hecho:
        break;
    }
    return QStringLiteral("No se pudo quitar ") + fallo.que + QStringLiteral(" (¿está en uso?).");
}

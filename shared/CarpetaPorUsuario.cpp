#include "shared/CarpetaPorUsuario.h"

#include "platform/screensaver.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString Carpeta_Archivos_Sin_Registro(const QString& carpetaPrograma)
{
    const QString programas = platform::RutaLocal(carpetaPrograma);
    if (!QFileInfo(programas + QLatin1Char('/') + kMarcaPaquete).isFile())
        return carpetaPrograma;
    const QString carpeta = QDir::cleanPath(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/abisora"));
    for (const char* subcarpeta : kSubcarpetasArchivos)
        QDir().mkpath(carpeta + QLatin1Char('/') + QLatin1String(subcarpeta));
    for (const QString& programa : {QStringLiteral("Abisora.scr"), QStringLiteral("Halvex.exe")}) {
        const QString enlace = carpeta + QLatin1Char('/') + programa;
        // A name already taken (a link, a file or a folder of the user's) is left as it is.
        if (!QFileInfo(enlace).isSymLink() && !QFileInfo::exists(enlace))
            QFile::link(programas + QLatin1Char('/') + programa, enlace);
    }
    return QDir::toNativeSeparators(carpeta);
}

bool Listar_Salvapantallas_Del_Paquete(const QString& carpetaPrograma)
{
    if (!QFileInfo(platform::RutaLocal(carpetaPrograma) + QLatin1Char('/') + kMarcaPaquete).isFile())
        return true;
    // xscreensaver lists a screen saver only from each user's own program list.
    return platform::ListarEnXScreensaver(QStringLiteral("abisora --root"));
}

#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace platform {

namespace {
QDate hoyFijado;
qint64 tickFijado = -1;
} // namespace

// The 64-bit form of the tick count: the 32-bit one wraps to zero after 49.7 days of uptime, which
// would make every interval measured across the wrap negative.
qint64 TickCount()
{
    if (tickFijado >= 0)
        return tickFijado;
    return static_cast<qint64>(::GetTickCount64());
}

QDate Hoy()
{
    if (hoyFijado.isValid())
        return hoyFijado;
    return QDate::currentDate();
}

void FijarHoy(const QDate& fecha)
{
    hoyFijado = fecha;
}
void FijarTickCount(qint64 ms)
{
    tickFijado = ms;
}

QString CarpetaPrograma()
{
    QString carpeta = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // "C:\" keeps its separator: "C:" alone names the current folder of drive C.
    if (carpeta.size() > 3 && carpeta.endsWith(QLatin1Char('\\')))
        carpeta.chop(1);
    return carpeta;
}

QString ArchivoPrograma()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// Qt takes "/" on Windows too; one form keeps the paths the programs build comparable.
QString RutaLocal(const QString& ruta)
{
    return QDir::fromNativeSeparators(ruta);
}

bool ExisteArchivo(const QString& ruta)
{
    const QFileInfo info(RutaLocal(ruta));
    return info.exists() && info.isFile();
}

bool ExisteCarpeta(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    return QFileInfo(RutaLocal(ruta)).isDir();
}

} // namespace platform

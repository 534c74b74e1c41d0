#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace platform {

namespace {
QDate hoyFijado;
qint64 tickFijado = -1;

QElapsedTimer& Cronometro()
{
    static QElapsedTimer cronometro = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return cronometro;
}
} // namespace

qint64 TickCount()
{
    if (tickFijado >= 0)
        return tickFijado;
    return Cronometro().elapsed();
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
    const QString carpeta = QCoreApplication::applicationDirPath();
    if (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        return carpeta.chopped(1);
    return carpeta;
}

QString ArchivoPrograma()
{
    return QCoreApplication::applicationFilePath();
}

QString RutaLocal(const QString& ruta)
{
    QString r = ruta;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return r;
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

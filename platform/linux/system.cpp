#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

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

QString ArchivoDentroDe(const QString& carpeta, const QString& ruta)
{
    if (carpeta.isEmpty() || ruta.isEmpty())
        return {};
    const QString raiz = QFileInfo(RutaLocal(carpeta)).canonicalFilePath();
    const QString real = QFileInfo(RutaLocal(ruta)).canonicalFilePath();
    if (raiz.isEmpty() || real.isEmpty())
        return {};
    const QString prefijo = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    if (!real.startsWith(prefijo))
        return {};
    // A FIFO or a device would block the reader or never end.
    struct stat datos = {};
    if (::stat(QFile::encodeName(real).constData(), &datos) != 0 || !S_ISREG(datos.st_mode))
        return {};
    return real;
}

bool ExisteCarpeta(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    return QFileInfo(RutaLocal(ruta)).isDir();
}

} // namespace platform

/*
 * The Linux side of the platform helpers: a millisecond count, the program's folder and file,
 * console output, and checks and opens of paths given with either slash. ArchivoDentroDe resolves
 * links before it accepts a file, and only a regular file below the folder passes. The second part
 * walks, with openat and O_NOFOLLOW, the levels that sistema::NivelesDentro yields for a path
 * below a root, so a symbolic link at any of those levels makes the walk fail. CarpetaDentro keeps
 * the descriptor of such a walk open until it is destroyed.
 */
#include "platform/system.h"
#include "platform/system_sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace sistema {

qint64 TickCountSistema()
{
    // Built on the first call, so counts are milliseconds since that call; C++ runs this
    // initialisation once even across threads.
    static QElapsedTimer cronometro = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return cronometro.elapsed();
}

const Qt::CaseSensitivity kMayusculasEnRutas = Qt::CaseSensitive;

bool NivelAdmitido(const QString& nivel)
{
    // Either name would step off the walk down the tree.
    return nivel != QLatin1String("..") && nivel != QLatin1String(".");
}

} // namespace sistema

QString CarpetaPrograma()
{
    const QString carpeta = QCoreApplication::applicationDirPath();
    // The size test keeps "/" itself: "/opt/abisora/" becomes "/opt/abisora", "/" stays "/".
    if (carpeta.size() > 1 && carpeta.endsWith(QLatin1Char('/')))
        return carpeta.chopped(1);
    return carpeta;
}

void EscribirEnConsola(const QString& texto)
{
    const QByteArray bytes = texto.toLocal8Bit();
    // Flushed at once so the text shows even when the output is a pipe.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void EscribirError(const QString& texto)
{
    std::fputs(texto.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

QString ArchivoPrograma()
{
    return QCoreApplication::applicationFilePath();
}

QString RutaLocal(const QString& ruta)
{
    QString r = ruta;
    // "datos\show.wav" becomes "datos/show.wav"; nothing else is changed.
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
    // Both are resolved through links and "..", and come out empty when the path does not exist.
    const QString raiz = QFileInfo(RutaLocal(carpeta)).canonicalFilePath();
    const QString real = QFileInfo(RutaLocal(ruta)).canonicalFilePath();
    if (raiz.isEmpty() || real.isEmpty())
        return {};
    // The slash keeps "/home/a/dat" from matching "/home/a/datos/x"; the folder itself never
    // matches, as the prefix is longer than it.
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

// ---- Writing inside a folder without following links ----

namespace platform {

namespace {

// Opens the folder of `niveles` below `raiz`, one level at a time with O_NOFOLLOW; with `crear` a
// missing level is made. An open descriptor, or -1.
int AbrirNiveles(const QString& raiz, const QStringList& niveles, bool crear)
{
    // The root is opened following links; only the levels below it are not. One descriptor is
    // closed as the next opens, and the caller owns the one returned.
    int fd = ::open(QFile::encodeName(QDir::cleanPath(RutaLocal(raiz))).constData(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& nivel : niveles) {
        // Catches both a failed root and a failed previous level.
        if (fd < 0)
            return -1;
        const QByteArray nombre = QFile::encodeName(nivel);
        int siguiente = ::openat(fd, nombre.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // EEXIST covers a level made between the two calls; the reopen still refuses a link.
        if (siguiente < 0 && errno == ENOENT && crear) {
            if (::mkdirat(fd, nombre.constData(), 0755) == 0 || errno == EEXIST)
                siguiente = ::openat(fd, nombre.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        ::close(fd);
        fd = siguiente;
    }
    return fd;
}

} // namespace

bool CrearCarpetaDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (!sistema::NivelesDentro(raiz, ruta, niveles))
        return false;
    const int fd = AbrirNiveles(raiz, niveles, true);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool ExisteArchivoDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (!sistema::NivelesDentro(raiz, ruta, niveles) || niveles.isEmpty())
        return false;
    // The last level is the file, so only the folders above it are opened, none created.
    const QByteArray nombre = QFile::encodeName(niveles.takeLast());
    const int fd = AbrirNiveles(raiz, niveles, false);
    if (fd < 0)
        return false;
    struct stat datos
    {
    };
    // With AT_SYMLINK_NOFOLLOW a link in the file's place is not a regular file.
    const bool regular =
        ::fstatat(fd, nombre.constData(), &datos, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(datos.st_mode);
    ::close(fd);
    return regular;
}

CarpetaDentro::CarpetaDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (sistema::NivelesDentro(raiz, ruta, niveles))
        manejador_ = AbrirNiveles(raiz, niveles, false);
}

CarpetaDentro::~CarpetaDentro()
{
    // Only a descriptor the walk actually opened is closed.
    if (manejador_ >= 0)
        ::close(static_cast<int>(manejador_));
}

} // namespace platform

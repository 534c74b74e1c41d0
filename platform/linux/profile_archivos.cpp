#include "platform/profile_archivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform::perfil {

namespace {

qint64 Nanosegundos(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Firma FirmaDeInfo(const struct stat& info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size), Nanosegundos(info.st_mtim),
            Nanosegundos(info.st_ctim)};
}

// A large profile file is held whole, and reading and rewriting it makes a copy of that size at a
// time. The C library raises its threshold for mapping large blocks to the largest block freed so far,
// after which such copies come from the heap and are not given back when freed; the memory then grows
// with every copy. With a fixed threshold every block of a megabyte or more is mapped on its own and
// returned when freed. Set once, when the first such file is met.
void DevolverBloquesGrandes(qint64 tamano)
{
    constexpr int kUmbral = 1024 * 1024;
    if (tamano < kUmbral)
        return;
    [[maybe_unused]] static const bool fijado = ::mallopt(M_MMAP_THRESHOLD, kUmbral) == 1;
}

bool EscribirTodo(int fd, const QByteArray& datos)
{
    const char* p = datos.constData();
    qsizetype quedan = datos.size();
    while (quedan > 0) {
        const ssize_t escritos = ::write(fd, p, size_t(quedan));
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0)
            return false;
        p += escritos;
        quedan -= escritos;
    }
    return true;
}

} // namespace

bool FirmaDe(const QString& ruta, Firma& firma)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(ruta).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    firma = FirmaDeInfo(info);
    return true;
}

Estado LeerArchivoRegular(const QString& ruta, QByteArray& datos, Firma& firma)
{
    const int fd =
        ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? Estado::Ausente : Estado::Rechazado;
    struct stat info
    {
    };
    Estado estado = Estado::Rechazado;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kTamanoMaximo) {
        DevolverBloquesGrandes(info.st_size);
        // Read up to one byte past the announced size, so a file that grew meanwhile is noticed.
        QByteArray leidos(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        bool error = false;
        while (total < leidos.size()) {
            const ssize_t n = ::read(fd, leidos.data() + total, size_t(leidos.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = true;
            if (n <= 0)
                break;
            total += n;
        }
        if (!error && total <= kTamanoMaximo) {
            leidos.truncate(total);
            datos = leidos;
            firma = FirmaDeInfo(info);
            estado = Estado::Leido;
        }
    }
    ::close(fd);
    return estado;
}

bool CambioEnTickAnterior(const Firma& firma)
{
    timespec ahora{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ahora);
    const qint64 tick = Nanosegundos(ahora);
    return firma.modificado < tick && firma.cambiado < tick;
}

namespace {

// Temporary files of a replace are named "." + the file's name + "." + six letters or digits.
QString PrefijoTemporal(const QFileInfo& info)
{
    return QStringLiteral(".") + info.fileName() + QLatin1Char('.');
}

bool EsTemporal(const QString& nombre, const QString& prefijo)
{
    if (nombre.size() != prefijo.size() + 6 || !nombre.startsWith(prefijo))
        return false;
    for (const QChar c : QStringView(nombre).sliced(prefijo.size()))
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return true;
}

// Gives the unnamed file `fd` a new name, `base` followed by six letters or digits, that no other file
// has.
bool NombrarTemporal(int fd, const QString& base, QByteArray& nombre)
{
    const QByteArray propio = "/proc/self/fd/" + QByteArray::number(fd);
    static const char kCifras[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int intento = 0; intento < 100; ++intento) {
        QString sufijo;
        for (int i = 0; i < 6; ++i)
            sufijo += QLatin1Char(kCifras[QRandomGenerator::global()->bounded(36)]);
        nombre = QFile::encodeName(base + sufijo);
        if (::linkat(AT_FDCWD, propio.constData(), AT_FDCWD, nombre.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    nombre.clear(); // nothing was named, so nothing is to be removed
    return false;
}

// Removes the temporary files that earlier replaces of `ruta` left when their writer was killed
// between naming the file and renaming it. A writer holds a lock on its temporary file for as long as
// it lives, so one that no process holds is left over; one that a live writer holds is not touched.
void QuitarTemporalesHuerfanos(const QString& ruta)
{
    const QFileInfo info(ruta);
    const QDir carpeta = info.absoluteDir();
    const QString prefijo = PrefijoTemporal(info);
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!EsTemporal(nombre, prefijo))
            continue;
        const QByteArray camino = QFile::encodeName(carpeta.filePath(nombre));
        const int fd = ::open(camino.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(camino.constData());
        ::close(fd);
    }
}

} // namespace

bool ReemplazarArchivo(const QString& ruta, const QByteArray& datos)
{
    // The new contents go into a file without a name (O_TMPFILE, which the umask applies to as to any
    // file the program creates), named only just before it replaces the old file: a process killed
    // while writing leaves nothing behind. Where the file system has no unnamed files, the file gets a
    // hidden name from the start.
    const QFileInfo info(ruta);
    const QString base = info.absolutePath() + QLatin1Char('/') + PrefijoTemporal(info);
    QByteArray temporal;
    int fd =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    bool bien = fd >= 0;
    if (bien) {
        // The lock tells other writers that this temporary file is in use (see QuitarTemporalesHuerfanos).
        bien = ::flock(fd, LOCK_EX) == 0 && EscribirTodo(fd, datos) && NombrarTemporal(fd, base, temporal);
    } else {
        temporal = QFile::encodeName(base + QStringLiteral("XXXXXX"));
        // mkstemp creates the new file exclusively: it never opens something that already exists.
        fd = ::mkostemp(temporal.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        const mode_t mascara = ::umask(0);
        ::umask(mascara);
        bien = ::flock(fd, LOCK_EX) == 0 && EscribirTodo(fd, datos) && ::fchmod(fd, 0666 & ~mascara) == 0;
    }
    // rename replaces the name itself: a link under that name is replaced, its target left alone. It
    // follows the naming at once (the file is closed afterwards), so that the moment in which a kill
    // leaves the named temporary file behind is as short as it can be.
    bien = bien && ::rename(temporal.constData(), QFile::encodeName(ruta).constData()) == 0;
    ::close(fd);
    if (bien) {
        QuitarTemporalesHuerfanos(ruta);
        return true;
    }
    if (!temporal.isEmpty())
        ::unlink(temporal.constData());
    return false;
}

} // namespace platform::perfil

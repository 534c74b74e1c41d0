#include "platform/profile_archivos.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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

bool ReemplazarArchivo(const QString& ruta, const QByteArray& datos)
{
    const QFileInfo info(ruta);
    QByteArray plantilla = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                             QStringLiteral(".XXXXXX"));
    // mkstemp creates the new file exclusively: it never opens something that already exists.
    const int fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool bien = EscribirTodo(fd, datos);
    // New files get the permissions the user's umask gives, as any file the program creates.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    bien = ::fchmod(fd, 0666 & ~mascara) == 0 && bien;
    bien = ::close(fd) == 0 && bien;
    // rename replaces the name itself: a link under that name is replaced, its target left alone.
    if (bien && ::rename(plantilla.constData(), QFile::encodeName(ruta).constData()) == 0)
        return true;
    ::unlink(plantilla.constData());
    return false;
}

} // namespace platform::perfil

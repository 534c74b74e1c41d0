#include "platform/instances.h"

#include "platform/linux/instances_sistema.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

QString tituloActual;
void (*accionAlFrente)() = nullptr;

const QByteArray kPedidoAlFrente = "al-frente\n";

QString CarpetaEjecucion()
{
    QString carpeta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QDir::tempPath();
    return carpeta;
}

QString Huella(const QString& texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// Each running copy listens on a local socket named after its title: the title is the only key.
QString NombreSocket(const QString& titulo)
{
    return CarpetaEjecucion() + QStringLiteral("/abisora-titulo-") + Huella(titulo);
}

// The socket's address; false when the path does not fit in one.
bool Direccion(const QString& nombre, sockaddr_un& direccion)
{
    const QByteArray ruta = QFile::encodeName(nombre);
    direccion = {};
    direccion.sun_family = AF_UNIX;
    if (ruta.size() >= static_cast<qsizetype>(sizeof direccion.sun_path))
        return false;
    std::memcpy(direccion.sun_path, ruta.constData(), static_cast<size_t>(ruta.size()));
    return true;
}

// A socket connected to the copy listening under `nombre`, or -1.
int Conectar(const QString& nombre)
{
    sockaddr_un direccion;
    if (!Direccion(nombre, direccion))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool HayCopiaEscuchando(const QString& nombre)
{
    const int fd = Conectar(nombre);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Waits up to `ms` for `fd` to become readable (or closed by the other side).
bool EsperarLectura(int fd, int ms)
{
    pollfd espera{fd, POLLIN, 0};
    int r;
    do
        r = ::poll(&espera, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

// A request from another copy: only copies of the same user are heard. The request is read and
// answered by closing the connection.
void Atender_Pedido(int cliente)
{
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    const bool mismoUsuario = ::getsockopt(cliente, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) == 0 &&
                              credenciales.uid == ::getuid();
    QByteArray pedido;
    char bloque[64];
    while (mismoUsuario && pedido.size() < kPedidoAlFrente.size() && EsperarLectura(cliente, 1000)) {
        const ssize_t n = ::read(cliente, bloque, sizeof bloque);
        if (n <= 0)
            break;
        pedido.append(bloque, n);
    }
    ::close(cliente);
    if (pedido.contains(kPedidoAlFrente) && accionAlFrente)
        accionAlFrente();
}

// The listening socket of this copy's title; closing it frees the title for another copy.
class ServidorTitulo
{
public:
    ServidorTitulo(int fd, const QString& nombre)
        : fd_(fd), nombre_(QFile::encodeName(nombre)), aviso_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&aviso_, &QSocketNotifier::activated, [this] {
            const int cliente = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente >= 0)
                Atender_Pedido(cliente);
        });
    }
    ~ServidorTitulo()
    {
        aviso_.setEnabled(false);
        ::close(fd_);
        ::unlink(nombre_.constData());
    }

private:
    int fd_;
    QByteArray nombre_;
    QSocketNotifier aviso_;
};

std::unique_ptr<ServidorTitulo> servidorTitulo;

// Listens under `nombre`, readable and writable by this user only.
std::unique_ptr<ServidorTitulo> Escuchar(const QString& nombre)
{
    sockaddr_un direccion;
    if (!Direccion(nombre, direccion))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return nullptr;
    ::unlink(direccion.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::chmod(direccion.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<ServidorTitulo>(fd, nombre);
}

} // namespace

void FijarAccionAlFrente(void (*accion)())
{
    accionAlFrente = accion;
}

void PonerTituloPrograma(const QString& titulo)
{
    tituloActual = titulo;
    servidorTitulo.reset();
    if (!QCoreApplication::instance())
        return;
    const QString nombre = NombreSocket(titulo);
    // A live copy with this title keeps it (listening would take its socket away); a socket left
    // behind by a copy that died is replaced.
    if (HayCopiaEscuchando(nombre))
        return;
    servidorTitulo = Escuchar(nombre);
}

QString TituloPrograma()
{
    return tituloActual;
}

// Answered once per run, like the platform's previous-instance flag: the first call takes a lock
// on a file named after the program file and holds it for the life of this copy. The kernel drops
// the lock when the process ends, however it ends.
bool OtraCopiaEnEjecucion()
{
    static std::optional<bool> respuesta;
    if (respuesta)
        return *respuesta;
    const QByteArray ruta = QFile::encodeName(CarpetaEjecucion() + QStringLiteral("/abisora-programa-") +
                                              Huella(ArchivoPrograma()) + QStringLiteral(".lock"));
    const int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        respuesta = false;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        respuesta = false; // the descriptor stays open, holding the lock
    } else {
        respuesta = errno == EWOULDBLOCK;
        ::close(fd);
    }
    return *respuesta;
}

bool TraerAlFrente(const QString& titulo)
{
    const int fd = Conectar(NombreSocket(titulo));
    if (fd < 0)
        return false;
    (void)!::send(fd, kPedidoAlFrente.constData(), static_cast<size_t>(kPedidoAlFrente.size()), MSG_NOSIGNAL);
    // The copy closes the connection once it has acted on the request.
    char resto[16];
    while (EsperarLectura(fd, 1000) && ::read(fd, resto, sizeof resto) > 0) {
    }
    ::close(fd);
    return true;
}

void TerminarPrograma()
{
    std::_Exit(0);
}

} // namespace platform

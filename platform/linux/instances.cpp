#include "platform/instances.h"

#include "platform/linux/instances_sistema.h"
#include "platform/system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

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
#include <utility>

namespace platform {

namespace {

const QByteArray kPedidoAlFrente = "al-frente\n";
// How long a starting copy waits for another copy of its program file to finish deciding its start.
constexpr int kMsEsperaArranque = 5000;
// How long a request to come forward waits for the copy that holds the title to listen.
constexpr int kMsEsperaEscucha = 2000;

// An open descriptor, closed when the object goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Cerrar(); }
    Descriptor(Descriptor&& otro) noexcept : fd_(std::exchange(otro.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& otro) noexcept
    {
        if (this != &otro) {
            Cerrar();
            fd_ = std::exchange(otro.fd_, -1);
        }
        return *this;
    }
    int fd() const { return fd_; }
    bool Valido() const { return fd_ >= 0; }
    void Cerrar()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// ---- The runtime folder ----
// The locks and sockets of this user's copies live in a folder that no other user can write into, so
// that nobody else can hold a title, plant a link or take a lock in this user's place. Every file in it
// is opened through the folder's descriptor without following a link.

// The folder `ruta` when it is a real folder (not a link) owned by this user that nobody else can write
// into; a folder made here (`crear`) must have exactly mode 0700.
Descriptor AbrirCarpetaPropia(const QByteArray& ruta, bool crear)
{
    if (!ruta.startsWith('/'))
        return {};
    if (crear && ::mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    Descriptor carpeta(::open(ruta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat datos
    {
    };
    if (!carpeta.Valido() || ::fstat(carpeta.fd(), &datos) != 0)
        return {};
    const mode_t permisos = datos.st_mode & 0777;
    const bool privada = crear ? permisos == 0700 : (permisos & 022) == 0;
    if (!S_ISDIR(datos.st_mode) || datos.st_uid != ::geteuid() || !privada)
        return {};
    return carpeta;
}

// $XDG_RUNTIME_DIR when it is this user's own; otherwise a folder made for this user in the temporary
// folder ("abisora-" and the user's number); when someone else made that one, a folder in the user's
// cache. Without any of them the result is not valid, and the guard then does nothing: titles are not
// held and no other copy is seen, so this copy runs as if it were alone rather than trust a folder that
// someone else could write into.
Descriptor CarpetaEjecucion()
{
    Descriptor carpeta =
        AbrirCarpetaPropia(QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")), false);
    if (carpeta.Valido())
        return carpeta;
    const QByteArray usuario = QByteArray::number(::geteuid());
    carpeta = AbrirCarpetaPropia(QFile::encodeName(QDir::tempPath()) + "/abisora-" + usuario, true);
    if (carpeta.Valido())
        return carpeta;
    const QByteArray cache = QFile::encodeName(QDir::homePath()) + "/.cache";
    ::mkdir(cache.constData(), 0700);
    return AbrirCarpetaPropia(cache + "/abisora", true);
}

// A regular file of the folder, opened without following a link (and without waiting on a pipe).
Descriptor AbrirEnCarpeta(const Descriptor& carpeta, const QByteArray& nombre, bool crear)
{
    const int modo = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (crear ? O_CREAT : 0);
    Descriptor archivo(::openat(carpeta.fd(), nombre.constData(), modo, 0600));
    struct stat datos
    {
    };
    if (!archivo.Valido() || ::fstat(archivo.fd(), &datos) != 0 || !S_ISREG(datos.st_mode))
        return {};
    return archivo;
}

QByteArray Huella(const QString& texto)
{
    return QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
}

// Each title has a lock file, held by the copy that holds the title, and a socket on which only that
// copy listens: the title is the only key.
QByteArray NombreTitulo(const QString& titulo)
{
    return "abisora-titulo-" + Huella(titulo);
}

// Every copy of a program file holds a shared lock on this file for its life.
QByteArray NombrePrograma()
{
    return "abisora-programa-" + Huella(ArchivoPrograma()) + ".lock";
}

// Held by the copy of a program file that is deciding its start.
QByteArray NombreArranque()
{
    return "abisora-arranque-" + Huella(ArchivoPrograma()) + ".lock";
}

// The address of the socket `nombre` of the folder, reached through the folder's descriptor.
bool Direccion(const Descriptor& carpeta, const QByteArray& nombre, sockaddr_un& direccion)
{
    const QByteArray ruta = "/proc/self/fd/" + QByteArray::number(carpeta.fd()) + '/' + nombre;
    direccion = {};
    direccion.sun_family = AF_UNIX;
    if (ruta.size() >= static_cast<qsizetype>(sizeof direccion.sun_path))
        return false;
    std::memcpy(direccion.sun_path, ruta.constData(), static_cast<size_t>(ruta.size()));
    return true;
}

// True when some open file (of any process, this one included) holds the lock of the title.
bool TituloTomado(const Descriptor& carpeta, const QString& titulo)
{
    const Descriptor cerrojo = AbrirEnCarpeta(carpeta, NombreTitulo(titulo) + ".lock", false);
    if (!cerrojo.Valido())
        return false;
    struct flock consulta
    {
    };
    consulta.l_type = F_WRLCK;
    consulta.l_whence = SEEK_SET;
    // Only asks: a copy taking the title at this moment is not disturbed.
    return ::fcntl(cerrojo.fd(), F_OFD_GETLK, &consulta) == 0 && consulta.l_type != F_UNLCK;
}

// A socket connected to the copy listening under the title, or an invalid one.
Descriptor Conectar(const Descriptor& carpeta, const QString& titulo)
{
    sockaddr_un direccion;
    if (!Direccion(carpeta, NombreTitulo(titulo), direccion))
        return {};
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.Valido() ||
        ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0)
        return {};
    return socket;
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

void (*accionAlFrente)() = nullptr;

// A request from another copy: only copies of the same user are heard. The request is read and
// answered by closing the connection.
void Atender_Pedido(int cliente)
{
    ucred credenciales{};
    socklen_t largo = sizeof credenciales;
    const bool mismoUsuario = ::getsockopt(cliente, SOL_SOCKET, SO_PEERCRED, &credenciales, &largo) == 0 &&
                              credenciales.uid == ::geteuid();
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

// The title this copy holds: its lock, and the socket on which it listens.
class TituloPropio
{
public:
    TituloPropio(Descriptor carpeta, Descriptor cerrojo, Descriptor socket, QByteArray nombre)
        : carpeta_(std::move(carpeta)), cerrojo_(std::move(cerrojo)), socket_(std::move(socket)),
          nombre_(std::move(nombre)), aviso_(socket_.fd(), QSocketNotifier::Read)
    {
        QObject::connect(&aviso_, &QSocketNotifier::activated, [this] {
            const int cliente = ::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (cliente >= 0)
                Atender_Pedido(cliente);
        });
    }
    // The socket goes before the lock, so that the next holder's socket is never removed.
    ~TituloPropio()
    {
        aviso_.setEnabled(false);
        ::unlinkat(carpeta_.fd(), nombre_.constData(), 0);
        socket_.Cerrar();
        cerrojo_.Cerrar();
    }

private:
    Descriptor carpeta_;
    Descriptor cerrojo_;
    Descriptor socket_;
    QByteArray nombre_;
    QSocketNotifier aviso_;
};

// Takes the title when no live copy holds it, and listens under it; null otherwise. The socket of a
// copy that died holding the title is replaced.
std::unique_ptr<TituloPropio> Tomar_Titulo(const QString& titulo)
{
    Descriptor carpeta = CarpetaEjecucion();
    if (!carpeta.Valido())
        return nullptr;
    const QByteArray nombre = NombreTitulo(titulo);
    Descriptor cerrojo = AbrirEnCarpeta(carpeta, nombre + ".lock", true);
    struct flock toma
    {
    };
    toma.l_type = F_WRLCK;
    toma.l_whence = SEEK_SET;
    if (!cerrojo.Valido() || ::fcntl(cerrojo.fd(), F_OFD_SETLK, &toma) != 0)
        return nullptr;
    sockaddr_un direccion;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.Valido() || !Direccion(carpeta, nombre, direccion))
        return nullptr;
    ::unlinkat(carpeta.fd(), nombre.constData(), 0);
    if (::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
        ::listen(socket.fd(), 8) != 0)
        return nullptr;
    return std::make_unique<TituloPropio>(std::move(carpeta), std::move(cerrojo), std::move(socket), nombre);
}

// What this copy holds. A copy's start-up runs from its first title to the answer of the guard: while
// it runs, this copy holds the start-up lock of its program file, so two copies of one program file
// never decide at the same time (otherwise each could see the other and neither find the other's title,
// and both would go on).
struct EstadoInstancias
{
    QString titulo;
    std::unique_ptr<TituloPropio> tituloPropio;
    std::optional<bool> otraCopia;
    Descriptor cerrojoPrograma;
    bool arranqueEmpezado = false;
    Descriptor arranque;
    QString carpetaArchivos;
    Descriptor cerrojoArchivos;
};

EstadoInstancias estado;

// Waits for the start-up lock; after kMsEsperaArranque (a copy that hangs in its start) this copy
// decides without it.
void Empezar_Arranque()
{
    estado.arranqueEmpezado = true;
    const Descriptor carpeta = CarpetaEjecucion();
    if (!carpeta.Valido())
        return;
    Descriptor arranque = AbrirEnCarpeta(carpeta, NombreArranque(), true);
    if (!arranque.Valido())
        return;
    QElapsedTimer reloj;
    reloj.start();
    while (::flock(arranque.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || reloj.elapsed() > kMsEsperaArranque)
            return;
        QThread::msleep(2);
    }
    estado.arranque = std::move(arranque);
    // A start-up that calls no guard ends at the latest when the program waits for events.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { estado.arranque.Cerrar(); });
}

void Terminar_Arranque()
{
    estado.arranque.Cerrar();
}

} // namespace

void FijarAccionAlFrente(void (*accion)())
{
    accionAlFrente = accion;
}

void PonerTituloPrograma(const QString& titulo)
{
    estado.tituloPropio.reset();
    estado.titulo = titulo;
    if (!QCoreApplication::instance())
        return;
    const bool primero = !estado.arranqueEmpezado && !estado.otraCopia;
    if (primero)
        Empezar_Arranque();
    // A live copy with this title keeps it.
    estado.tituloPropio = Tomar_Titulo(titulo);
    // A later title (the guard's, when it found no other copy) ends the start-up.
    if (!primero)
        Terminar_Arranque();
}

QString TituloPrograma()
{
    return estado.titulo;
}

// Answered once per run, like the platform's previous-instance flag. Every copy holds a shared lock on
// a file named after its program file for its whole life, and asks whether another process holds one:
// two copies that start together both see each other. The kernel drops the lock when the process ends,
// however it ends.
bool OtraCopiaEnEjecucion()
{
    if (!estado.otraCopia) {
        bool otra = false;
        const Descriptor carpeta = CarpetaEjecucion();
        Descriptor archivo =
            carpeta.Valido() ? AbrirEnCarpeta(carpeta, NombrePrograma(), true) : Descriptor{};
        struct flock compartido
        {
        };
        compartido.l_type = F_RDLCK;
        compartido.l_whence = SEEK_SET;
        if (archivo.Valido() && ::fcntl(archivo.fd(), F_SETLK, &compartido) == 0) {
            // The locks of this process are not reported: only another copy's.
            struct flock consulta
            {
            };
            consulta.l_type = F_WRLCK;
            consulta.l_whence = SEEK_SET;
            otra = ::fcntl(archivo.fd(), F_GETLK, &consulta) == 0 && consulta.l_type != F_UNLCK;
            estado.cerrojoPrograma = std::move(archivo);
        }
        estado.otraCopia = otra;
    }
    // Alone, this copy goes on with its title: its start-up is decided.
    if (!*estado.otraCopia)
        Terminar_Arranque();
    return *estado.otraCopia;
}

bool OtraCopiaConTitulo(const QString& titulo)
{
    if (estado.tituloPropio && titulo == estado.titulo)
        return false;
    const Descriptor carpeta = CarpetaEjecucion();
    return carpeta.Valido() && TituloTomado(carpeta, titulo);
}

bool TraerAlFrente(const QString& titulo)
{
    const Descriptor carpeta = CarpetaEjecucion();
    if (!carpeta.Valido())
        return false;
    QElapsedTimer reloj;
    reloj.start();
    Descriptor socket;
    // The copy that holds the title may not listen yet: it took the lock a moment ago.
    while (!(socket = Conectar(carpeta, titulo)).Valido()) {
        if (!TituloTomado(carpeta, titulo))
            return false;
        if (reloj.elapsed() > kMsEsperaEscucha)
            return true; // held, but not answering: found all the same
        QThread::msleep(10);
    }
    (void)!::send(socket.fd(), kPedidoAlFrente.constData(), static_cast<size_t>(kPedidoAlFrente.size()),
                  MSG_NOSIGNAL);
    // The copy closes the connection once it has acted on the request.
    char resto[16];
    while (EsperarLectura(socket.fd(), 1000) && ::read(socket.fd(), resto, sizeof resto) > 0) {
    }
    return true;
}

void TerminarPrograma()
{
    // This copy stops counting as a running one before the next copy may decide its start.
    estado.cerrojoPrograma.Cerrar();
    Terminar_Arranque();
    std::_Exit(0);
}

// The lock is taken on the folder itself, so nothing is added to it and no name in it can be a planted
// link; a copy that reaches the folder through a link locks the same folder.
bool BloquearCarpetaArchivos(const QString& carpeta)
{
    const QString ruta = RutaLocal(carpeta);
    if (estado.cerrojoArchivos.Valido() && estado.carpetaArchivos == ruta)
        return true;
    estado.cerrojoArchivos.Cerrar();
    Descriptor cerrojo(::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!cerrojo.Valido())
        return true;
    if (::flock(cerrojo.fd(), LOCK_EX | LOCK_NB) != 0)
        return errno != EWOULDBLOCK;
    estado.cerrojoArchivos = std::move(cerrojo);
    estado.carpetaArchivos = ruta;
    return true;
}

void Reiniciar_Instancias()
{
    estado.tituloPropio.reset();
    estado = EstadoInstancias{};
}

} // namespace platform

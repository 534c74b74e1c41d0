#include "platform/internet.h"
#include "platform/descarga_curl.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <ifaddrs.h>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool HayProxyDelSistema()
{
    for (const char* variable : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

// An address that reaches other machines: neither loopback nor link-local.
bool DireccionExterna(const sockaddr* direccion)
{
    if (direccion->sa_family == AF_INET) {
        const quint32 ip = ntohl(reinterpret_cast<const sockaddr_in*>(direccion)->sin_addr.s_addr);
        return (ip >> 24) != 127 && (ip >> 16) != 0xA9FE; // 127.0.0.0/8, 169.254.0.0/16
    }
    if (direccion->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(direccion)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_V4MAPPED(&ip);
    }
    return false;
}

// An interface other than the loopback one is up, running and has such an address.
bool HayInterfazDeRed()
{
    ifaddrs* lista = nullptr;
    if (::getifaddrs(&lista) != 0)
        return false;
    bool hay = false;
    for (const ifaddrs* i = lista; i && !hay; i = i->ifa_next) {
        const unsigned banderas = i->ifa_flags;
        hay = i->ifa_addr && (banderas & IFF_UP) && (banderas & IFF_RUNNING) && !(banderas & IFF_LOOPBACK) &&
              DireccionExterna(i->ifa_addr);
    }
    ::freeifaddrs(lista);
    return hay;
}

// The file being fetched, in a folder held open. Where the file system allows it the file has no
// name at all until it is complete (O_TMPFILE), so a fetch that is killed leaves nothing behind;
// elsewhere it is written under a short temporary name beside its target,
// ".halvex-<process id>-<serial>.part", so that a name the folder takes is never refused for the
// length its temporary name adds. Names are always taken relative to the open folder, so nothing below
// it is reached through a link. Each failure keeps what it means for the run (FallaDeArchivo).
class ArchivoTemporal final : public ArchivoDescarga
{
public:
    // `carpeta` is the open folder, held by `dentro` or else owned here when `propia`.
    ArchivoTemporal(std::unique_ptr<CarpetaDentro> dentro, int carpeta, bool propia,
                    const QString& rutaCarpeta, const QString& nombre)
        : dentro_(std::move(dentro)), carpeta_(carpeta), propia_(propia), rutaCarpeta_(rutaCarpeta),
          nombre_(nombre)
    {
        fd_ = ::openat(carpeta_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            return;
        QuitarHuerfanos();
        nombreTemporal_ = Temporal();
        ::unlinkat(carpeta_, nombreTemporal_.constData(), 0);
        fd_ = ::openat(carpeta_, nombreTemporal_.constData(),
                       O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            Anotar_Falla();
            nombreTemporal_.clear();
        }
    }
    ~ArchivoTemporal() override
    {
        Descartar();
        if (propia_)
            ::close(carpeta_);
    }
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    bool Abierto() const { return fd_ >= 0; }

    bool Escribir(const char* datos, std::size_t largo) override
    {
        while (largo > 0) {
            const ssize_t escritos = ::write(fd_, datos, largo);
            if (escritos < 0 && errno == EINTR)
                continue;
            if (escritos <= 0) {
                if (escritos < 0)
                    Anotar_Falla();
                else
                    falla_ = ResultadoDescarga::ErrorEscritura;
                return false;
            }
            datos += escritos;
            largo -= static_cast<size_t>(escritos);
        }
        return true;
    }

    // Puts the complete file in place of its target, replacing what was there. The file appears whole
    // or not at all; it is not forced to disk (a cached picture lost in a power cut is fetched again).
    bool Confirmar() override
    {
        if (fd_ < 0)
            return false;
        const QByteArray final = QFile::encodeName(nombre_);
        if (!nombreTemporal_.isEmpty()) {
            const bool hecho =
                ::renameat(carpeta_, nombreTemporal_.constData(), carpeta_, final.constData()) == 0;
            if (hecho)
                nombreTemporal_.clear();
            else
                Anotar_Falla();
            return hecho;
        }
        const QByteArray propio = "/proc/self/fd/" + QByteArray::number(fd_);
        if (::linkat(AT_FDCWD, propio.constData(), carpeta_, final.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) {
            Anotar_Falla();
            return false;
        }
        // An old file is there: give the new one a temporary name, then move it over the old one.
        const QByteArray nombre = Temporal();
        ::unlinkat(carpeta_, nombre.constData(), 0);
        const bool hecho =
            ::linkat(AT_FDCWD, propio.constData(), carpeta_, nombre.constData(), AT_SYMLINK_FOLLOW) == 0 &&
            ::renameat(carpeta_, nombre.constData(), carpeta_, final.constData()) == 0;
        if (!hecho) {
            Anotar_Falla();
            ::unlinkat(carpeta_, nombre.constData(), 0);
        }
        return hecho;
    }

    void Descartar() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (!nombreTemporal_.isEmpty())
            ::unlinkat(carpeta_, nombreTemporal_.constData(), 0);
        nombreTemporal_.clear();
    }

private:
    void Anotar_Falla() { falla_ = FallaDeArchivo(static_cast<unsigned long>(errno)); }

    // A temporary name of this process that no other fetch of it uses at the same time.
    static QByteArray Temporal()
    {
        static std::atomic<unsigned> serie{0};
        return ".halvex-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++serie) + ".part";
    }

    // Temporary files left by processes that no longer run (fetches that were killed) are removed
    // from the folder before a file is fetched into it.
    void QuitarHuerfanos() const
    {
        const QStringList restos =
            QDir(rutaCarpeta_).entryList({QStringLiteral(".halvex-*.part")}, QDir::Files | QDir::Hidden);
        for (const QString& resto : restos) {
            bool ok = false;
            const qint64 pid = resto.section(QLatin1Char('-'), 1, 1).toLongLong(&ok);
            if (ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                ::unlinkat(carpeta_, QFile::encodeName(resto).constData(), 0);
        }
    }

    std::unique_ptr<CarpetaDentro> dentro_;
    int carpeta_;
    bool propia_;
    QString rutaCarpeta_;
    QString nombre_;
    QByteArray nombreTemporal_;
    int fd_ = -1;
};

class InternetLinux final : public InternetCurl
{
public:
    bool EstadoConexion(quint32& flags, const QString& host) override
    {
        flags = 0;
        if (!EsEsteEquipo(host) && !HayInterfazDeRed()) {
            flags = INTERNET_CONNECTION_OFFLINE;
            return false;
        }
        flags = INTERNET_CONNECTION_CONFIGURED | INTERNET_CONNECTION_LAN;
        const AjustesDescarga ajustes = AjustesDescargaActuales();
        if ((ajustes.usarProxy && !ajustes.proxyNombre.trimmed().isEmpty()) || HayProxyDelSistema())
            flags |= INTERNET_CONNECTION_PROXY;
        return true;
    }

    // Connections are not dialled here: the network is managed by the system.
    void Marcar() override {}
    void PonerEnLinea(const QString&) override {}
    void Colgar() override {}
};

} // namespace

ResultadoDescarga FallaDeArchivo(unsigned long codigo)
{
    switch (codigo) {
    case ENAMETOOLONG: // longer than the file system's names
    case EINVAL:       // a character the file system does not take (FAT: " * : < > ? \ |)
    case EILSEQ:       // bytes that are no name in the file system's encoding
        return ResultadoDescarga::NombreInvalido;
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EFBIG: // a size limit on files (the process's, or the file system's) holds for every file
    case EACCES:
    case EPERM:
        return ResultadoDescarga::ErrorEscritura;
    default:
        return ResultadoDescarga::ErrorArchivo;
    }
}

// The authorities that curl's own users name: CURL_CA_BUNDLE first, as the curl tool reads it, then
// OpenSSL's SSL_CERT_FILE.
QByteArray CertificadosDelUsuario()
{
    for (const char* variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return qgetenv(variable);
    return {};
}

std::unique_ptr<ArchivoDescarga> AbrirArchivoDescarga(const QString& carpetaRaiz, const QString& carpeta,
                                                      const QString& nombre, ResultadoDescarga& falla)
{
    falla = ResultadoDescarga::ErrorArchivo;
    // The folder is held open: reached level by level without links when it must stay inside a
    // folder, as it is otherwise.
    std::unique_ptr<CarpetaDentro> dentro;
    int fd = -1;
    if (!carpetaRaiz.isEmpty()) {
        dentro = std::make_unique<CarpetaDentro>(carpetaRaiz, carpeta);
        if (!dentro->Valida())
            return nullptr;
        fd = static_cast<int>(dentro->Manejador());
        // A name that is already a link or anything but a regular file is not replaced.
        struct stat datos
        {
        };
        if (::fstatat(fd, QFile::encodeName(nombre).constData(), &datos, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISREG(datos.st_mode))
            return nullptr;
    } else {
        fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
    }
    const bool propia = !dentro;
    auto archivo = std::make_unique<ArchivoTemporal>(std::move(dentro), fd, propia, carpeta, nombre);
    if (!archivo->Abierto()) {
        falla = archivo->Falla();
        return nullptr;
    }
    return archivo;
}

// The environment's proxy variables (http_proxy, https_proxy, no_proxy, ...) are the system's proxy
// settings here, and libcurl reads them itself.
std::optional<std::vector<QByteArray>> ProxiesDelSistema(const QString&)
{
    return std::nullopt;
}

Internet& InternetDelSistema()
{
    static InternetLinux sistema;
    return sistema;
}

} // namespace platform

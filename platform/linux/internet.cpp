#include "platform/internet.h"

#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {

namespace {

AjustesDescarga ajustes;
Internet* internetFijado = nullptr;

struct LiberarCurl
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
std::unique_ptr<CURL, LiberarCurl> manejador;

// The one handle of the process: keeping it keeps its connection cache, so files from the same
// server travel over the same connection.
CURL* Manejador()
{
    if (!manejador) {
        static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!iniciado)
            return nullptr;
        manejador.reset(curl_easy_init());
    }
    return manejador.get();
}

bool HayProxyDelSistema()
{
    for (const char* variable : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

bool EsEsteEquipo(const QString& host)
{
    if (host.isEmpty())
        return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString h = host;
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    const QHostAddress direccion(h);
    return !direccion.isNull() && direccion.isLoopback();
}

bool HayInterfazDeRed()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interfaz : interfaces) {
        const auto f = interfaz.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) ||
            (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entrada : interfaz.addressEntries()) {
            const QHostAddress ip = entrada.ip();
            if (!ip.isLoopback() && !ip.isLinkLocal())
                return true;
        }
    }
    return false;
}

// The file being fetched. Where the file system allows it the file has no name at all until it is
// complete (O_TMPFILE), so a fetch that is killed leaves nothing behind; elsewhere it is written under
// a temporary name beside its target, ".<file>.<process id>.part".
class ArchivoTemporal
{
public:
    ArchivoTemporal(const QString& carpeta, const QString& nombre) : carpeta_(carpeta), nombre_(nombre)
    {
        fd_ = ::open(QFile::encodeName(carpeta).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            return;
        QuitarHuerfanos();
        nombreTemporal_ = Temporal(QString::number(::getpid()));
        fd_ = ::open(QFile::encodeName(nombreTemporal_).constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC,
                     0644);
    }
    ~ArchivoTemporal() { Descartar(); }
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    bool Abierto() const { return fd_ >= 0; }

    bool Escribir(const char* datos, size_t largo)
    {
        while (largo > 0) {
            const ssize_t escritos = ::write(fd_, datos, largo);
            if (escritos < 0 && errno == EINTR)
                continue;
            if (escritos <= 0)
                return false;
            datos += escritos;
            largo -= static_cast<size_t>(escritos);
        }
        return true;
    }

    // Puts the complete file in place of `destino`, replacing what was there. The file appears whole
    // or not at all; it is not forced to disk (a cached picture lost in a power cut is fetched again).
    bool Confirmar(const QString& destino)
    {
        if (fd_ < 0)
            return false;
        const QByteArray final = QFile::encodeName(destino);
        if (!nombreTemporal_.isEmpty()) {
            const bool hecho =
                ::rename(QFile::encodeName(nombreTemporal_).constData(), final.constData()) == 0;
            if (hecho)
                nombreTemporal_.clear();
            return hecho;
        }
        const QByteArray propio = "/proc/self/fd/" + QByteArray::number(fd_);
        if (::linkat(AT_FDCWD, propio.constData(), AT_FDCWD, final.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
        // An old file is there: give the new one a temporary name, then move it over the old one.
        const QByteArray nombre =
            QFile::encodeName(Temporal(QString::number(::getpid()) + QStringLiteral("-final")));
        ::unlink(nombre.constData());
        const bool hecho =
            ::linkat(AT_FDCWD, propio.constData(), AT_FDCWD, nombre.constData(), AT_SYMLINK_FOLLOW) == 0 &&
            ::rename(nombre.constData(), final.constData()) == 0;
        if (!hecho)
            ::unlink(nombre.constData());
        return hecho;
    }

    void Descartar()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (!nombreTemporal_.isEmpty())
            ::unlink(QFile::encodeName(nombreTemporal_).constData());
        nombreTemporal_.clear();
    }

private:
    QString Temporal(const QString& marca) const
    {
        return carpeta_ + QStringLiteral("/.") + nombre_ + QLatin1Char('.') + marca + QStringLiteral(".part");
    }

    // A temporary file left by a process that no longer runs (a fetch that was killed) is removed
    // before the same file is fetched again.
    void QuitarHuerfanos() const
    {
        const QString prefijo = QLatin1Char('.') + nombre_ + QLatin1Char('.');
        const QStringList restos =
            QDir(carpeta_).entryList({prefijo + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        for (const QString& resto : restos) {
            QString marca = resto.mid(prefijo.size(), resto.size() - prefijo.size() - 5);
            if (marca.endsWith(QLatin1String("-final")))
                marca.chop(6);
            bool ok = false;
            const qint64 pid = marca.toLongLong(&ok);
            if (ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                QFile::remove(carpeta_ + QLatin1Char('/') + resto);
        }
    }

    QString carpeta_;
    QString nombre_;
    QString nombreTemporal_;
    int fd_ = -1;
};

struct Destino
{
    ArchivoTemporal* archivo = nullptr;
    qint64 recibidos = 0;
    qint64 limite = 0;
    bool excedido = false;
    bool errorEscritura = false;
};

size_t Escribir(char* datos, size_t tamano, size_t cantidad, void* contexto)
{
    auto* destino = static_cast<Destino*>(contexto);
    const size_t total = tamano * cantidad;
    destino->recibidos += static_cast<qint64>(total);
    if (destino->recibidos > destino->limite) {
        destino->excedido = true;
        return 0; // a short count makes libcurl stop the transfer
    }
    if (!destino->archivo->Escribir(datos, total)) {
        destino->errorEscritura = true;
        return 0;
    }
    return total;
}

void Configurar(CURL* curl, const AjustesDescarga& a)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(a.redirecciones));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(a.segundosConexion));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(a.segundosSinDatos));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(a.tamanoMaximo));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Halvex");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Escribir);
    if (a.usarProxy && !a.proxyNombre.trimmed().isEmpty()) {
        const QByteArray proxy = a.proxyNombre.trimmed().toUtf8();
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.constData()); // libcurl copies the text
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(a.proxyPuerto > 0 ? a.proxyPuerto : 0));
    } else {
        curl_easy_setopt(curl, CURLOPT_PROXY, nullptr); // back to the environment's proxy settings
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, 0L);
    }
}

ResultadoDescarga Clasificar(CURLcode codigo, const Destino& destino)
{
    switch (codigo) {
    case CURLE_OK:
        return ResultadoDescarga::Completa;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return ResultadoDescarga::NoPermitida;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return ResultadoDescarga::SinConexion;
    case CURLE_OPERATION_TIMEDOUT:
        return ResultadoDescarga::SinRespuesta;
    case CURLE_FILESIZE_EXCEEDED:
        return ResultadoDescarga::DemasiadoGrande;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return ResultadoDescarga::Incompleta;
    case CURLE_WRITE_ERROR:
        if (destino.excedido)
            return ResultadoDescarga::DemasiadoGrande;
        return ResultadoDescarga::ErrorArchivo;
    default:
        return ResultadoDescarga::Otro;
    }
}

class InternetLinux final : public Internet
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
        if ((ajustes.usarProxy && !ajustes.proxyNombre.trimmed().isEmpty()) || HayProxyDelSistema())
            flags |= INTERNET_CONNECTION_PROXY;
        return true;
    }

    // Connections are not dialled here: the network is managed by the system.
    void Marcar() override {}
    void PonerEnLinea(const QString&) override {}
    void Colgar() override {}

    ResultadoDescarga Descargar(const QString& direccion, const QString& ruta) override
    {
        QString texto = direccion.trimmed();
        texto.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QUrl url(texto, QUrl::TolerantMode);
        const QString esquema = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() ||
            (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
            return ResultadoDescarga::NoPermitida;

        const QFileInfo info(RutaLocal(ruta));
        const QString carpeta = info.absolutePath();
        const QString nombre = info.fileName();
        if (nombre.isEmpty() || !QFileInfo(carpeta).isDir())
            return ResultadoDescarga::ErrorArchivo;
        CURL* curl = Manejador();
        if (!curl)
            return ResultadoDescarga::Otro;

        ArchivoTemporal temporal(carpeta, nombre);
        if (!temporal.Abierto())
            return ResultadoDescarga::ErrorArchivo;

        Destino destino;
        destino.archivo = &temporal;
        destino.limite = ajustes.tamanoMaximo;
        Configurar(curl, ajustes);
        const QByteArray codificada = url.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, codificada.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &destino);
        const CURLcode codigo = curl_easy_perform(curl);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

        ResultadoDescarga resultado = Clasificar(codigo, destino);
        if (resultado == ResultadoDescarga::Completa) {
            long estado = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado);
            if (estado < 200 || estado > 299)
                resultado = ResultadoDescarga::ErrorServidor;
        }
        if (resultado == ResultadoDescarga::Completa && !temporal.Confirmar(info.absoluteFilePath()))
            resultado = ResultadoDescarga::ErrorArchivo;
        temporal.Descartar();
        return resultado;
    }
};

} // namespace

void FijarAjustesDescarga(const AjustesDescarga& nuevos)
{
    ajustes = nuevos;
}
AjustesDescarga AjustesDescargaActuales()
{
    return ajustes;
}

Internet& InternetDelSistema()
{
    static InternetLinux sistema;
    return sistema;
}

Internet& InternetActual()
{
    return internetFijado ? *internetFijado : InternetDelSistema();
}

void FijarInternet(Internet* internet)
{
    internetFijado = internet;
}

void CerrarConexionesDescarga()
{
    manejador.reset();
}

} // namespace platform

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

struct Destino
{
    QFile* archivo = nullptr;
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
    if (destino->archivo->write(datos, static_cast<qint64>(total)) != static_cast<qint64>(total)) {
        destino->errorEscritura = true;
        return 0;
    }
    return total;
}

// Temporary files are named ".<file>.<process id>.part" beside their target. One left by a process
// that no longer runs (a fetch that was killed) is removed before the same file is fetched again.
QString NombreTemporal(const QString& carpeta, const QString& nombre)
{
    return carpeta + QStringLiteral("/.") + nombre + QLatin1Char('.') + QString::number(::getpid()) +
           QStringLiteral(".part");
}

void QuitarTemporalesHuerfanos(const QString& carpeta, const QString& nombre)
{
    const QString prefijo = QLatin1Char('.') + nombre + QLatin1Char('.');
    const QStringList restos =
        QDir(carpeta).entryList({prefijo + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    for (const QString& resto : restos) {
        bool ok = false;
        const qint64 pid = resto.mid(prefijo.size(), resto.size() - prefijo.size() - 5).toLongLong(&ok);
        if (!ok || pid <= 0)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(carpeta + QLatin1Char('/') + resto);
    }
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

        QuitarTemporalesHuerfanos(carpeta, nombre);
        QFile temporal(NombreTemporal(carpeta, nombre));
        if (!temporal.open(QIODevice::WriteOnly | QIODevice::Truncate))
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
        if (resultado == ResultadoDescarga::Completa &&
            (!temporal.flush() || ::fsync(temporal.handle()) != 0))
            resultado = ResultadoDescarga::ErrorArchivo;
        temporal.close();
        if (resultado == ResultadoDescarga::Completa &&
            std::rename(QFile::encodeName(temporal.fileName()).constData(),
                        QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
            resultado = ResultadoDescarga::ErrorArchivo;
        if (resultado != ResultadoDescarga::Completa)
            temporal.remove();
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

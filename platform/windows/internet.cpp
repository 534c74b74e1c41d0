#include "platform/internet.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>

#include <curl/curl.h>

#include <windows.h>

#include <wininet.h>

#include <memory>

namespace platform {

namespace {

AjustesDescarga ajustes;
Internet* internetFijado = nullptr;
bool marcado = false; // this program dialled the connection it may hang up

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

bool EstaVivo(DWORD proceso)
{
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, proceso);
    if (!h)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // exists, but is not ours to open
    const bool vivo = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return vivo;
}

// The file being fetched, written under a temporary name beside its target,
// ".<file>.<process id>.part", and moved over the target in one step once complete.
class ArchivoTemporal
{
public:
    ArchivoTemporal(const QString& carpeta, const QString& nombre) : carpeta_(carpeta), nombre_(nombre)
    {
        QuitarHuerfanos();
        archivo_.setFileName(carpeta_ + QStringLiteral("/.") + nombre_ + QLatin1Char('.') +
                             QString::number(::GetCurrentProcessId()) + QStringLiteral(".part"));
        abierto_ = archivo_.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    ~ArchivoTemporal() { Descartar(); }
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    bool Abierto() const { return abierto_; }

    bool Escribir(const char* datos, size_t largo)
    {
        return archivo_.write(datos, static_cast<qint64>(largo)) == static_cast<qint64>(largo);
    }

    // Puts the complete file in place of `destino`, replacing what was there, with one rename.
    bool Confirmar(const QString& destino)
    {
        if (!abierto_ || !archivo_.flush())
            return false;
        archivo_.close();
        const QByteArray desde = QDir::toNativeSeparators(archivo_.fileName()).toLocal8Bit();
        const QByteArray hasta = QDir::toNativeSeparators(destino).toLocal8Bit();
        if (!::MoveFileExA(desde.constData(), hasta.constData(), MOVEFILE_REPLACE_EXISTING))
            return false;
        abierto_ = false;
        return true;
    }

    void Descartar()
    {
        if (archivo_.isOpen())
            archivo_.close();
        if (abierto_)
            archivo_.remove();
        abierto_ = false;
    }

private:
    // A temporary file left by a process that no longer runs (a fetch that was killed) is removed
    // before the same file is fetched again.
    void QuitarHuerfanos() const
    {
        const QString prefijo = QLatin1Char('.') + nombre_ + QLatin1Char('.');
        const QStringList restos =
            QDir(carpeta_).entryList({prefijo + QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        for (const QString& resto : restos) {
            bool ok = false;
            const quint32 pid = resto.mid(prefijo.size(), resto.size() - prefijo.size() - 5).toUInt(&ok);
            if (ok && pid > 0 && !EstaVivo(pid))
                QFile::remove(carpeta_ + QLatin1Char('/') + resto);
        }
    }

    QString carpeta_;
    QString nombre_;
    QFile archivo_;
    bool abierto_ = false;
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

class InternetWindows final : public Internet
{
public:
    bool EstadoConexion(quint32& flags, const QString& host) override
    {
        DWORD estado = 0;
        const bool conectado = ::InternetGetConnectedState(&estado, 0);
        flags = static_cast<quint32>(estado);
        if (!conectado && EsEsteEquipo(host)) {
            // This machine's own servers need no connection.
            flags = INTERNET_CONNECTION_CONFIGURED | INTERNET_CONNECTION_LAN;
            return true;
        }
        if (conectado && ajustes.usarProxy && !ajustes.proxyNombre.trimmed().isEmpty())
            flags |= INTERNET_CONNECTION_PROXY;
        return conectado;
    }

    void Marcar() override
    {
        if (::InternetAutodial(INTERNET_AUTODIAL_FORCE_UNATTENDED, nullptr))
            marcado = true;
    }

    void PonerEnLinea(const QString& host) override
    {
        QByteArray direccion = host.toLocal8Bit();
        ::InternetGoOnlineA(direccion.isEmpty() ? nullptr : direccion.data(), nullptr, 0);
    }

    void Colgar() override
    {
        if (marcado)
            ::InternetAutodialHangup(0);
        marcado = false;
    }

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
    static InternetWindows sistema;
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

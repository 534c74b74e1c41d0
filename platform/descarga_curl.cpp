#include "platform/descarga_curl.h"

#include "platform/system.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

AjustesDescarga ajustes;
Internet* internetFijado = nullptr;

struct LiberarCurl
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
// Easy handles kept between fetches, at most one per connection to the site.
std::vector<std::unique_ptr<CURL, LiberarCurl>> manejadores;

// Connections to one server at most; a batch never uses more at once.
constexpr int kConexionesPorSitio = 4;

// The transfers run in a multi handle, which keeps the connection cache between fetches and can be
// woken from another thread to stop a fetch at once.
std::atomic<CURLM*> multi{nullptr};
std::atomic<bool> cancelado{false};
std::mutex mutexMulti; // guards creating and freeing the multi handle against CancelarDescargas

bool IniciarCurl()
{
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return iniciado;
}

// An easy handle for one transfer, reused from an earlier one when there is one.
CURL* TomarManejador()
{
    if (!manejadores.empty()) {
        CURL* curl = manejadores.back().release();
        manejadores.pop_back();
        return curl;
    }
    return IniciarCurl() ? curl_easy_init() : nullptr;
}

void DevolverManejador(CURL* curl)
{
    manejadores.emplace_back(curl);
}

CURLM* Multi()
{
    std::lock_guard<std::mutex> candado(mutexMulti);
    if (!multi.load() && IniciarCurl()) {
        CURLM* nuevo = curl_multi_init();
        curl_multi_setopt(nuevo, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(kConexionesPorSitio));
        multi = nuevo;
    }
    return multi.load();
}

// What the transfers of the process share beyond the multi handle's connections: the TLS sessions,
// so that a second connection to an HTTPS site resumes the first one's session instead of a full
// handshake, and the names already resolved. Transfers run on one thread at a time; the locks only
// keep that true if it ever changes.
std::mutex mutexCompartido[CURL_LOCK_DATA_LAST];

void BloquearCompartido(CURL*, curl_lock_data dato, curl_lock_access, void*)
{
    mutexCompartido[dato].lock();
}

void DesbloquearCompartido(CURL*, curl_lock_data dato, void*)
{
    mutexCompartido[dato].unlock();
}

CURLSH* Compartido()
{
    static CURLSH* const compartido = [] {
        CURLSH* nuevo = IniciarCurl() ? curl_share_init() : nullptr;
        if (nuevo) {
            curl_share_setopt(nuevo, CURLSHOPT_LOCKFUNC, &BloquearCompartido);
            curl_share_setopt(nuevo, CURLSHOPT_UNLOCKFUNC, &DesbloquearCompartido);
            curl_share_setopt(nuevo, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(nuevo, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
        return nuevo;
    }();
    return compartido;
}

struct Destino
{
    ArchivoDescarga* archivo = nullptr;
    qint64 recibidos = 0;
    qint64 limite = 0;
    bool excedido = false;
    bool errorEscritura = false;
    char error[CURL_ERROR_SIZE] = {}; // libcurl's words for a failed transfer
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

// `cifrada`: the address is an https one, whose redirects may lead only to https addresses, so that
// nothing of an HTTPS site ever travels in the clear.
void Configurar(CURL* curl, const AjustesDescarga& a, bool cifrada)
{
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, cifrada ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_SHARE, Compartido());
    // HTTP/1.1 over kept-alive connections, also where the server offers HTTP/2: a run asks for a few
    // small files at a time, and over HTTP/2 this libcurl took twice as long for the same files
    // against the same server (bench/descarga_nginx.sh).
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Pages come compressed when the server can (libcurl decodes them); the size limit counts the
    // decoded bytes as they are written.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    static const QByteArray certificados = CertificadosDelUsuario();
    curl_easy_setopt(curl, CURLOPT_CAINFO, certificados.isEmpty() ? nullptr : certificados.constData());
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(a.redirecciones));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(a.segundosConexion));
    // A fetch averaging under the floor rate for the stall time stops, and so does one that lasts
    // longer than the ceiling, so a server that trickles cannot hold a run.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(std::max(1, a.bytesPorSegundoMinimos)));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, a.segundosSinDatos)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, a.segundosMaximos)));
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

// Why the server's certificate was refused, from the verification's result code (OpenSSL's
// X509_V_ERR_*: 9 not yet valid, 10 expired) or, where the TLS library gives none, its message.
ResultadoDescarga Clasificar_Certificado(CURL* curl, const Destino& destino)
{
    long verificacion = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verificacion);
    const QByteArray mensaje = QByteArray(destino.error).toLower();
    if (verificacion == 9 || verificacion == 10 || mensaje.contains("expired"))
        return ResultadoDescarga::CertificadoVencido;
    // The host name is checked after the chain: a trusted chain with another name leaves no code.
    if (mensaje.contains("subject name") || mensaje.contains("principal name") ||
        mensaje.contains("does not match"))
        return ResultadoDescarga::CertificadoDeOtroSitio;
    return ResultadoDescarga::CertificadoNoConfiable;
}

// A redirect to a scheme the transfer does not follow: plain http from an https address, or anything
// that is neither http nor https.
ResultadoDescarga Clasificar_Redireccion(CURL* curl)
{
    char* efectiva = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &efectiva);
    const QUrl url(QString::fromUtf8(efectiva ? efectiva : ""));
    return url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
               ? ResultadoDescarga::RedireccionAHttp
               : ResultadoDescarga::RedireccionNoWeb;
}

ResultadoDescarga Clasificar(CURL* curl, CURLcode codigo, const Destino& destino)
{
    long conexionProxy = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &conexionProxy);
    if (conexionProxy == 407)
        return ResultadoDescarga::ProxyPideClave;
    switch (codigo) {
    case CURLE_OK: {
        long estado = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado);
        if (estado == 407)
            return ResultadoDescarga::ProxyPideClave;
        return estado >= 200 && estado <= 299 ? ResultadoDescarga::Completa
                                              : ResultadoDescarga::ErrorServidor;
    }
    case CURLE_UNSUPPORTED_PROTOCOL: // the address itself was checked before: a redirect led elsewhere
        return Clasificar_Redireccion(curl);
    case CURLE_TOO_MANY_REDIRECTS:
        return ResultadoDescarga::DemasiadasRedirecciones;
    case CURLE_URL_MALFORMAT:
        return ResultadoDescarga::NoPermitida;
    case CURLE_PEER_FAILED_VERIFICATION:
        return Clasificar_Certificado(curl, destino);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
        return ResultadoDescarga::SinConexion;
    case CURLE_OPERATION_TIMEDOUT:
        return destino.recibidos > 0 ? ResultadoDescarga::Lenta : ResultadoDescarga::SinRespuesta;
    case CURLE_ABORTED_BY_CALLBACK:
        return ResultadoDescarga::Cancelada;
    case CURLE_FILESIZE_EXCEEDED:
        return ResultadoDescarga::DemasiadoGrande;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return ResultadoDescarga::Incompleta;
    case CURLE_WRITE_ERROR:
        if (destino.excedido)
            return ResultadoDescarga::DemasiadoGrande;
        return destino.archivo ? destino.archivo->Falla() : ResultadoDescarga::ErrorEscritura;
    default:
        return ResultadoDescarga::Otro;
    }
}

// One file being fetched: its temporary file and its easy handle.
struct Transferencia
{
    ResultadoDescarga resultado = ResultadoDescarga::Completa; // until it fails or ends
    bool pendiente = false;                                    // ready to go on the network
    QByteArray direccion;
    bool cifrada = false; // an https address
    // The ways the system gives to reach the address (ProxiesDelSistema), and the one in use; none
    // when the settings' proxy or the environment's applies.
    std::vector<QByteArray> caminos;
    std::size_t camino = 0;
    std::unique_ptr<ArchivoDescarga> temporal;
    Destino destino;
    CURL* curl = nullptr;
};

// Checks the address and the local path and opens the file's temporary file in its folder.
std::unique_ptr<Transferencia> Preparar(const PedidoDescarga& pedido, const AjustesDescarga& a)
{
    auto t = std::make_unique<Transferencia>();
    QString texto = pedido.direccion.trimmed();
    texto.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QUrl url(texto, QUrl::TolerantMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (esquema != QLatin1String("http") && esquema != QLatin1String("https"))) {
        t->resultado = ResultadoDescarga::NoPermitida;
        return t;
    }
    t->direccion = url.toEncoded();
    t->cifrada = esquema == QLatin1String("https");
    if (!(a.usarProxy && !a.proxyNombre.trimmed().isEmpty()))
        if (std::optional<std::vector<QByteArray>> caminos =
                ProxiesDelSistema(QString::fromUtf8(t->direccion)))
            t->caminos = std::move(*caminos);
    const QFileInfo info(RutaLocal(pedido.ruta));
    const QString nombre = info.fileName();
    t->resultado = ResultadoDescarga::ErrorArchivo;
    if (nombre.isEmpty())
        return t;
    if (cancelado) {
        t->resultado = ResultadoDescarga::Cancelada;
        return t;
    }
    ResultadoDescarga falla = ResultadoDescarga::ErrorArchivo;
    t->temporal = AbrirArchivoDescarga(a.carpetaRaiz, info.absolutePath(), nombre, falla);
    if (!t->temporal) {
        t->resultado = falla;
        return t;
    }
    t->destino.archivo = t->temporal.get();
    t->destino.limite = a.tamanoMaximo;
    t->resultado = ResultadoDescarga::Completa;
    t->pendiente = true;
    return t;
}

// Runs the transfers in the multi handle, at most `conexiones` at a time, waking at least
// every 100 ms (and at once when woken by CancelarDescargas) to see whether they must stop.
void Transferir(CURLM* m, std::vector<std::unique_ptr<Transferencia>>& transferencias,
                const AjustesDescarga& a)
{
    std::size_t siguiente = 0;
    int enCurso = 0;
    auto empezar = [&] {
        while (enCurso < std::clamp(a.conexiones, 1, kConexionesPorSitio) &&
               siguiente < transferencias.size()) {
            Transferencia& t = *transferencias[siguiente++];
            if (!t.pendiente)
                continue;
            t.curl = TomarManejador();
            if (!t.curl) {
                t.resultado = ResultadoDescarga::Otro;
                continue;
            }
            Configurar(t.curl, a, t.cifrada);
            curl_easy_setopt(t.curl, CURLOPT_ERRORBUFFER, t.destino.error);
            if (!t.caminos.empty())
                curl_easy_setopt(t.curl, CURLOPT_PROXY, t.caminos[t.camino].constData());
            curl_easy_setopt(t.curl, CURLOPT_URL, t.direccion.constData());
            curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, &t.destino);
            curl_easy_setopt(t.curl, CURLOPT_PRIVATE, &t);
            if (curl_multi_add_handle(m, t.curl) != CURLM_OK) {
                DevolverManejador(t.curl);
                t.curl = nullptr;
                t.resultado = ResultadoDescarga::Otro;
                continue;
            }
            ++enCurso;
        }
    };
    // A system proxy that cannot be reached gives way to the next way the system gives, before a byte
    // has arrived; the transfer then starts again on the same handle.
    auto otroCamino = [&](Transferencia& t, CURLcode codigo) {
        if ((codigo != CURLE_COULDNT_CONNECT && codigo != CURLE_COULDNT_RESOLVE_PROXY) || cancelado ||
            t.destino.recibidos > 0 || t.camino + 1 >= t.caminos.size() || t.caminos[t.camino].isEmpty())
            return false;
        curl_multi_remove_handle(m, t.curl);
        ++t.camino;
        curl_easy_setopt(t.curl, CURLOPT_PROXY, t.caminos[t.camino].constData());
        return curl_multi_add_handle(m, t.curl) == CURLM_OK;
    };
    auto terminar = [&](Transferencia& t, CURLcode codigo) {
        curl_multi_remove_handle(m, t.curl);
        t.resultado = Clasificar(t.curl, codigo, t.destino);
        if (t.resultado == ResultadoDescarga::Completa && !t.temporal->Confirmar())
            t.resultado = t.temporal->Falla();
        t.temporal->Descartar();
        curl_easy_setopt(t.curl, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(t.curl, CURLOPT_ERRORBUFFER, nullptr);
        DevolverManejador(t.curl);
        t.curl = nullptr;
        --enCurso;
    };

    empezar();
    while (enCurso > 0) {
        int activos = 0;
        if (curl_multi_perform(m, &activos) != CURLM_OK)
            break;
        int enCola = 0;
        while (CURLMsg* mensaje = curl_multi_info_read(m, &enCola)) {
            if (mensaje->msg != CURLMSG_DONE)
                continue;
            Transferencia* t = nullptr;
            curl_easy_getinfo(mensaje->easy_handle, CURLINFO_PRIVATE, &t);
            const CURLcode codigo = mensaje->data.result; // the message ends with its handle's removal
            if (t && !otroCamino(*t, codigo))
                terminar(*t, codigo);
        }
        if (cancelado)
            break;
        empezar();
        if (enCurso > 0)
            curl_multi_poll(m, nullptr, 0, 100, nullptr);
    }
    // What is still running or waiting stops here without leaving a file.
    for (auto& t : transferencias)
        if (t->curl)
            terminar(*t, cancelado ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT);
    for (std::size_t i = siguiente; i < transferencias.size(); ++i)
        if (transferencias[i]->pendiente)
            transferencias[i]->resultado = cancelado ? ResultadoDescarga::Cancelada : ResultadoDescarga::Otro;
}

} // namespace

bool EsEsteEquipo(const QString& host)
{
    if (host.isEmpty())
        return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // The address as a URL's host gives it in its one normal form: IPv4 in four decimal parts
    // ("127.1" and "0x7f.0.0.1" are 127.0.0.1), IPv6 shortened in lower case.
    const bool ipv6 = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['));
    const QUrl url(QStringLiteral("http://") + (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
                   QLatin1Char('/'));
    if (!url.isValid())
        return false;
    const QString normal = url.host();
    static const QRegularExpression ipv4Local(QStringLiteral("^(::ffff:)?127\\.\\d+\\.\\d+\\.\\d+$"));
    return normal == QLatin1String("::1") || ipv4Local.match(normal).hasMatch();
}

ResultadoDescarga InternetCurl::Descargar(const QString& direccion, const QString& ruta)
{
    return DescargarVarias({{direccion, ruta}}).front();
}

std::vector<ResultadoDescarga> InternetCurl::DescargarVarias(const std::vector<PedidoDescarga>& pedidos)
{
    const AjustesDescarga a = ajustes;
    std::vector<std::unique_ptr<Transferencia>> transferencias;
    for (const PedidoDescarga& pedido : pedidos)
        transferencias.push_back(Preparar(pedido, a));
    CURLM* m = Multi();
    if (!m) {
        for (auto& t : transferencias)
            if (t->resultado == ResultadoDescarga::Completa)
                t->resultado = ResultadoDescarga::Otro;
    } else {
        Transferir(m, transferencias, a);
    }
    std::vector<ResultadoDescarga> resultados;
    for (const auto& t : transferencias)
        resultados.push_back(t->resultado);
    return resultados;
}

void FijarAjustesDescarga(const AjustesDescarga& nuevos)
{
    ajustes = nuevos;
}
AjustesDescarga AjustesDescargaActuales()
{
    return ajustes;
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
    manejadores.clear();
    std::lock_guard<std::mutex> candado(mutexMulti);
    if (CURLM* m = multi.exchange(nullptr))
        curl_multi_cleanup(m);
}

void CancelarDescargas(bool cancelar)
{
    cancelado = cancelar;
    std::lock_guard<std::mutex> candado(mutexMulti);
    if (CURLM* m = multi.load(); m && cancelar)
        curl_multi_wakeup(m);
}

} // namespace platform

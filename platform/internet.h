#pragma once
// Internet group: whether the machine is online and how, dialling, going online and hanging up, and
// fetching one address into a local file.
//
// On Linux connections are not dialled: dialling, going online and hanging up do nothing, and the
// machine counts as online while a network interface other than the loopback one is up (or when the
// host asked about is this machine itself). Fetches use libcurl with one handle kept for the whole
// process, so connections to the same server are reused from one file to the next. A fetch may run on
// any thread; CancelarDescargas stops the one in flight from another.
//
// Tests replace the whole group with a recording stand-in through FijarInternet.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace platform {

// Flags of the connected state, with the values Windows gives them.
inline constexpr quint32 INTERNET_CONNECTION_MODEM = 1;
inline constexpr quint32 INTERNET_CONNECTION_LAN = 2;
inline constexpr quint32 INTERNET_CONNECTION_PROXY = 4;
inline constexpr quint32 INTERNET_CONNECTION_MODEM_BUSY = 8;
inline constexpr quint32 INTERNET_CONNECTION_RAS_INSTALLED = 16;
inline constexpr quint32 INTERNET_CONNECTION_OFFLINE = 32;
inline constexpr quint32 INTERNET_CONNECTION_CONFIGURED = 64;

// The outcome of one fetch.
enum class ResultadoDescarga
{
    Completa,        // the file is in place, complete
    NoPermitida,     // the address is not an http or https address, or the local path is unusable
    SinConexion,     // no connection to the server (name not resolved, refused, unreachable, no TLS
                     // handshake)
    SinRespuesta,    // the server stopped sending for longer than the stall time-out
    ErrorServidor,   // the server answered with an error status (404, 500, ...)
    Incompleta,      // the body ended before its announced length, or the transfer broke off
    DemasiadoGrande, // the body grew past the size limit
    ErrorArchivo,    // the local file lies outside the folder it must stay in, or its name is a link
                     // or anything but a regular file
    ErrorEscritura,  // the folder takes no file: a full disk, a read-only folder, an input/output error
    Lenta,           // the body came slower than the floor rate, or took longer than the ceiling
    Cancelada,       // CancelarDescargas stopped it
    Otro,            // any other failure of the transfer
    NombreInvalido,  // the folder's file system refuses this one name (too long, a character it does not
                     // take); other files may still be stored there
    CertificadoNoConfiable,  // the HTTPS server's certificate is signed by no authority this machine trusts
    CertificadoVencido,      // the HTTPS server's certificate has expired (or is not valid yet)
    CertificadoDeOtroSitio,  // the HTTPS server's certificate names another host
    ProxyPideClave,          // the proxy asks for a user name and password (407) that it was not given
    DemasiadasRedirecciones, // more redirects than allowed, or a redirect loop
    RedireccionNoWeb,        // a redirect to an address that is neither http nor https
    RedireccionAHttp         // a redirect from https to plain http, refused so nothing travels in the clear
};

// Limits and proxy used by every fetch.
struct AjustesDescarga
{
    int segundosConexion = 20;              // connect time-out
    int segundosSinDatos = 30;              // a fetch averaging under the floor rate for this long stops
    int bytesPorSegundoMinimos = 256;       // the floor rate
    int segundosMaximos = 300;              // ceiling of one whole fetch, headers and body
    qint64 tamanoMaximo = 32 * 1024 * 1024; // size limit of one file, counted as the bytes arrive
    int conexiones = 4;                     // files of one DescargarVarias travelling at once (1 to 4)
    int redirecciones = 5;                  // redirects followed at most
    // When false, each fetch goes the way the system gives for its address: on Windows the proxy of
    // the user's Internet Settings (a fixed proxy and its bypass list, an automatic configuration
    // script or automatic detection, as WinHTTP reports them), else directly; on Linux the
    // environment's proxy variables.
    bool usarProxy = false;
    QString proxyNombre; // host name or address of the proxy
    int proxyPuerto = 0; // its port; 0 leaves the port of the proxy address
    // When not empty, every fetched file must lie inside this folder, reached without following a
    // link at any level below it (see CarpetaDentro); a file that does not, or whose name is a link,
    // is refused (ErrorArchivo).
    QString carpetaRaiz;
};

void FijarAjustesDescarga(const AjustesDescarga& ajustes);
AjustesDescarga AjustesDescargaActuales();

// One file to fetch: an http or https address ("\" counts as "/") and the local file ("\" and "/" both
// separate folders; the folder must exist).
struct PedidoDescarga
{
    QString direccion;
    QString ruta;
};

// The operations of the group. The system's implementation is used unless a test installed another.
class Internet
{
public:
    virtual ~Internet() = default;
    // True when the machine is online; `flags` receives the INTERNET_CONNECTION_* bits that describe
    // the connection. `host` is the server the program wants to reach (may be empty).
    virtual bool EstadoConexion(quint32& flags, const QString& host) = 0;
    // Dials the default connection without asking the user.
    virtual void Marcar() = 0;
    // Brings the system online for `host`, letting the system ask the user.
    virtual void PonerEnLinea(const QString& host) = 0;
    // Closes the connection that this program had dialled.
    virtual void Colgar() = 0;
    // Fetches `direccion` (an http or https address; "\" counts as "/") into the local file `ruta`
    // ("\" and "/" both separate folders; the folder must exist). The file is written under a
    // temporary name beside it and renamed into place only when complete, so a failed or killed
    // fetch leaves the previous file, or none.
    virtual ResultadoDescarga Descargar(const QString& direccion, const QString& ruta) = 0;
    // Fetches several files as Descargar does, some at the same time (at most `conexiones` of the
    // settings, each over its own connection); one result per request, in the same order. The
    // requests must name different files.
    virtual std::vector<ResultadoDescarga> DescargarVarias(const std::vector<PedidoDescarga>& pedidos)
    {
        std::vector<ResultadoDescarga> resultados;
        for (const PedidoDescarga& pedido : pedidos)
            resultados.push_back(Descargar(pedido.direccion, pedido.ruta));
        return resultados;
    }
};

// The system's implementation.
Internet& InternetDelSistema();
// What the program uses: the system's implementation, or the one a test installed.
Internet& InternetActual();
// For tests: use `internet` instead of the system's implementation; nullptr returns to the system.
void FijarInternet(Internet* internet);

// Closes the connections kept open between fetches.
void CerrarConexionesDescarga();

// With true, the fetch in flight stops at once (its file is not kept) and every later fetch fails
// with Cancelada until this is called with false. Safe to call from any thread.
void CancelarDescargas(bool cancelar);

} // namespace platform

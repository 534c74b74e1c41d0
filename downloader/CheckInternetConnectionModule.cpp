#include "downloader/CheckInternetConnectionModule.h"

#include "downloader/BasHalvex.h"
#include "downloader/HiloDeTrabajos.h"
#include "downloader/MWinInetDialUp.h"
#include "platform/system.h"
#include "shared/Opciones.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// A run whose fetches keep failing before they reach the site (no name, no route, refused, no TLS
// handshake) gives the site up: the later fetches of the run fail at once without going to the
// network, so a run without a network ends in a moment instead of waiting for every name to fail.
// A few failures in the run's first moments are passed over, as a connection that is just coming up
// may give them; an answer of the site, even an error, keeps the run fetching.
constexpr int kFallosParaRendirse = 3;
constexpr qint64 kMsParaRendirse = 500;

// The module's state: the record of the run's fetches, whether the site was given up, and the run's
// time ceiling.
struct EstadoConexion
{
    RespuestasDelSitio registro;
    bool atenderEventos = true;
    int fallosDeConexion = 0;
    qint64 inicioRegistro = 0;
    bool sitioInalcanzable = false;
    int limiteCorrida = 0;
    QDeadlineTimer finCorrida = QDeadlineTimer::Forever;
};

EstadoConexion estado;
// Part of the record too, but set from the section writer's thread, so kept apart as an atomic.
std::atomic<bool> sinEspacio{false};

void Anotar_Fallo_De_Conexion()
{
    ++estado.fallosDeConexion;
    if (estado.registro.respuestas == 0 && estado.fallosDeConexion >= kFallosParaRendirse &&
        platform::TickCount() - estado.inicioRegistro >= kMsParaRendirse)
        estado.sitioInalcanzable = true;
}

void Contar_Pagina(const QString& rutaLocal)
{
    if (rutaLocal.contains(QLatin1String(".htm")) && CantTesvos < std::numeric_limits<qint16>::max())
        ++CantTesvos;
}

void Conectar_Si_Hace_Falta()
{
    switch (Opciones.Conectarse_a_Internet) {
    case 0:
        InternetAutodial(INTERNET_AUTODIAL_FORCE_UNATTENDED, 0);
        Marcado = true;
        break;
    case 1:
        InternetGoOnline(Host_Sitio_Web(), 0, 0);
        Marcado = true;
        break;
    default:
        break;
    }
}

// Stops every fetch when the run's time ceiling passes, from a thread of its own: while the fetches
// run on the program's own thread no timer of it can fire.
class Vigia
{
public:
    ~Vigia() { Parar(); }
    void Vigilar(QDeadlineTimer fin)
    {
        Parar();
        if (fin.isForever())
            return;
        parar_ = false;
        hilo_ = std::thread([this, fin] {
            std::unique_lock<std::mutex> candado(mutex_);
            if (!aviso_.wait_for(candado, std::chrono::milliseconds(std::max<qint64>(0, fin.remainingTime())),
                                 [this] { return parar_; }))
                Cancelar_Descargas();
        });
    }
    void Parar()
    {
        {
            std::lock_guard<std::mutex> candado(mutex_);
            parar_ = true;
        }
        aviso_.notify_all();
        if (hilo_.joinable())
            hilo_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable aviso_;
    bool parar_ = false;
    std::thread hilo_;
};
Vigia vigia;

// Runs `trabajo` (fetches) on the helper thread while the window goes on handling its events
// (repaints, the about box, "&Salir"); returns once it has ended. Past the run's time ceiling every
// fetch stops.
template <typename Trabajo> void Sin_Bloquear(Trabajo trabajo)
{
    // The thread that the fetches run on, kept for the process.
    static HiloDeTrabajos ayudante;
    if (estado.finCorrida.hasExpired())
        Cancelar_Descargas();
    // Without a window to keep answering the fetches run here; the watch stops them at the ceiling.
    if (!estado.atenderEventos) {
        trabajo();
        return;
    }
    std::atomic<bool> listo{false};
    ayudante.Encargar([&] {
        trabajo();
        listo = true;
        // Wakes the waiting loop below.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
    });
    QTimer limite;
    if (!estado.finCorrida.isForever()) {
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, [] { Cancelar_Descargas(); });
        limite.start(std::max<qint64>(0, estado.finCorrida.remainingTime()));
    }
    while (!listo)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

platform::ResultadoDescarga Descargar_Sin_Bloquear(const QString& direccion, const QString& rutaLocal)
{
    qint32 resultado = 1;
    Sin_Bloquear([&] { resultado = URLDownloadToFileA(nullptr, direccion, rutaLocal, 0, nullptr); });
    return resultado == 0 ? platform::ResultadoDescarga::Completa
                          : static_cast<platform::ResultadoDescarga>(resultado - 1);
}

void Anotar_Resultado(platform::ResultadoDescarga resultado)
{
    using platform::ResultadoDescarga;
    switch (resultado) {
    case ResultadoDescarga::Completa:
        ++estado.registro.obtenidos;
        ++estado.registro.respuestas;
        break;
    case ResultadoDescarga::ErrorServidor:
    case ResultadoDescarga::Incompleta:
    case ResultadoDescarga::DemasiadoGrande:
    case ResultadoDescarga::Lenta:
    case ResultadoDescarga::NombreInvalido: // the site sent the file; only its name has no place here
        ++estado.registro.respuestas;
        break;
    case ResultadoDescarga::SinConexion:
        ++estado.registro.sinRespuesta;
        Anotar_Fallo_De_Conexion();
        break;
    // Refused on the way: the next fetches would meet the same, so they count toward giving the site
    // up, and the first one is kept to tell the user why nothing came.
    case ResultadoDescarga::CertificadoNoConfiable:
    case ResultadoDescarga::CertificadoVencido:
    case ResultadoDescarga::CertificadoDeOtroSitio:
    case ResultadoDescarga::ProxyPideClave:
    case ResultadoDescarga::DemasiadasRedirecciones:
    case ResultadoDescarga::RedireccionNoWeb:
    case ResultadoDescarga::RedireccionAHttp:
        ++estado.registro.sinRespuesta;
        if (estado.registro.rechazo == ResultadoDescarga::Completa)
            estado.registro.rechazo = resultado;
        Anotar_Fallo_De_Conexion();
        break;
    case ResultadoDescarga::SinRespuesta:
        ++estado.registro.sinRespuesta;
        break;
    case ResultadoDescarga::ErrorEscritura:
        sinEspacio = true;
        break;
    default:
        break;
    }
}

} // namespace

bool Descargas_Juntas_Posibles()
{
    return !SoloRevisar && Conectado && !estado.sitioInalcanzable && !sinEspacio &&
           platform::AjustesDescargaActuales().conexiones >= 2;
}

std::vector<platform::ResultadoDescarga>
Descargar_Juntos(const std::vector<platform::PedidoDescarga>& pedidos)
{
    if (pedidos.size() < 2 || !Descargas_Juntas_Posibles())
        return {};
    std::vector<platform::ResultadoDescarga> resultados;
    Sin_Bloquear([&] { resultados = platform::InternetActual().DescargarVarias(pedidos); });
    resultados.resize(pedidos.size(), platform::ResultadoDescarga::Otro);
    return resultados;
}

std::vector<bool> Anotar_Resultados(const std::vector<platform::ResultadoDescarga>& resultados)
{
    std::vector<bool> obtenidos;
    for (const platform::ResultadoDescarga resultado : resultados) {
        Anotar_Resultado(resultado);
        obtenidos.push_back(resultado == platform::ResultadoDescarga::Completa);
    }
    return obtenidos;
}

std::vector<bool> Bajar_Archivos_Juntos(const std::vector<platform::PedidoDescarga>& pedidos)
{
    return Anotar_Resultados(Descargar_Juntos(pedidos));
}

void Anotar_Pagina_Nueva()
{
    ++estado.registro.paginasNuevas;
}

RespuestasDelSitio Registro_Sitio()
{
    RespuestasDelSitio copia = estado.registro;
    copia.sinEspacio = sinEspacio;
    return copia;
}

void Anotar_Falla_De_Escritura()
{
    sinEspacio = true;
}

void Empezar_Registro_Sitio()
{
    estado.registro = {};
    estado.fallosDeConexion = 0;
    estado.sitioInalcanzable = false;
    sinEspacio = false;
    estado.inicioRegistro = platform::TickCount();
    platform::CancelarDescargas(false);
    estado.finCorrida = estado.limiteCorrida > 0 ? QDeadlineTimer(std::chrono::seconds(estado.limiteCorrida))
                                                 : QDeadlineTimer(QDeadlineTimer::Forever);
    vigia.Vigilar(estado.atenderEventos ? QDeadlineTimer(QDeadlineTimer::Forever) : estado.finCorrida);
}

void Reiniciar_Conexion()
{
    estado = EstadoConexion{};
    Empezar_Registro_Sitio();
}

void Cancelar_Descargas()
{
    platform::CancelarDescargas(true);
}

void Atender_Eventos_Durante_Descargas(bool atender)
{
    estado.atenderEventos = atender;
}

void Fijar_Limite_Corrida(int segundos)
{
    estado.limiteCorrida = std::max(0, segundos);
}

bool Esta_Conectado()
{
    quint32 flags = 0;
    return InternetGetConnectedState(flags, 0);
}

QString Informe_Conexion()
{
    quint32 flags = 0;
    if (!InternetGetConnectedState(flags, 0))
        return QStringLiteral("You are currently not connected to the internet.");
    QString informe;
    if (flags & platform::INTERNET_CONNECTION_CONFIGURED)
        informe += QStringLiteral("Internet connection is configured.\r\n");
    if (flags & platform::INTERNET_CONNECTION_LAN)
        informe += QStringLiteral("Internet connection via a LAN");
    if (flags & platform::INTERNET_CONNECTION_PROXY)
        informe += QStringLiteral(", and connection is through a proxy server.");
    else
        informe += QStringLiteral(".");
    if (flags & platform::INTERNET_CONNECTION_MODEM)
        informe += QStringLiteral("Internet connection via a Modem");
    if (flags & platform::INTERNET_CONNECTION_OFFLINE)
        informe += QStringLiteral("Internet connection is currently offline.");
    if (flags & platform::INTERNET_CONNECTION_MODEM_BUSY)
        informe += QStringLiteral("Modem is busy with a non-Internet connection.");
    if (flags & platform::INTERNET_CONNECTION_RAS_INSTALLED)
        informe += QStringLiteral("Remote Access Services are installed on local system.");
    return informe;
}

bool Bajar_Archivo(const QString& direccion, const QString& rutaLocal)
{
    // Only a regular file inside the files folder, reached without links, counts as on disk.
    if (rutaLocal == Opciones.DirectorioArchivos + QStringLiteral("/swimmer.gif") ||
        platform::ExisteArchivoDentro(Opciones.DirectorioArchivos, rutaLocal)) {
        Contar_Archivo_En_Disco(rutaLocal);
        return true;
    }
    if (!Conectado && !SoloRevisar)
        Conectar_Si_Hace_Falta();
    Conectado = Esta_Conectado();
    const bool esNadador = rutaLocal.contains(QLatin1String("swimmer.gif"));
    // Nothing more is fetched once the site has been given up or nothing more can be stored.
    if (SoloRevisar || !Conectado || estado.sitioInalcanzable || sinEspacio) {
        if (!SoloRevisar && !sinEspacio)
            ++estado.registro.sinRespuesta;
        return esNadador;
    }

    const platform::ResultadoDescarga resultado = Descargar_Sin_Bloquear(direccion, rutaLocal);
    Anotar_Resultado(resultado);

    const bool obtenido = esNadador || resultado == platform::ResultadoDescarga::Completa;
    if (resultado == platform::ResultadoDescarga::Completa && rutaLocal.contains(QLatin1String(".htm")))
        ++estado.registro.paginasNuevas;
    if (obtenido)
        Contar_Pagina(rutaLocal);
    return obtenido;
}

void Contar_Archivo_En_Disco(const QString& rutaLocal)
{
    Contar_Pagina(rutaLocal);
}

void Colgar()
{
    if (!Marcado)
        return;
    InternetAutodialHangup(0);
    Marcado = false;
}

/*
 * Serves the files of one folder over HTTP with cpp-httplib, with faults chosen per path. Iniciar
 * registers one catch-all GET handler. For each request, Atender logs the path, looks up its fault
 * under mutex_ and fills a RespuestaSitio. The handler then turns that into a plain body or into a
 * content provider that stalls, trickles or cuts off. EstadoDetencion is held through a shared_ptr
 * by the server, the task queue and each provider, so Detener can wake stalled providers before
 * stopping the server.
 */
#include "ServidorSitio.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <utility>

// detenido, together with aviso, wakes waiting providers when the server stops; conexiones counts
// the tasks the queue has taken.
struct EstadoDetencion
{
    std::mutex mutex;
    std::condition_variable aviso;
    bool detenido = false;
    std::atomic<int> conexiones{0};
};

// Atender's decision for one request, which the handler in Iniciar turns into the httplib
// response.
struct RespuestaSitio
{
    int estado = 200;
    std::string cuerpo;
    std::string tipo;
    Falla falla = Falla::Ninguna;
    std::size_t goteoBytes = 1;
    std::chrono::milliseconds goteoPausa{1000};
};

namespace {

// What the library's task queue returns on taking a task: nothing in older versions, whether it took
// the task in newer ones. The queue below returns what the library's own pool returns, so it builds
// against both.
using RetornoEncolar = decltype(std::declval<httplib::TaskQueue&>().enqueue(std::function<void()>()));
static_assert(std::is_same_v<RetornoEncolar, decltype(std::declval<httplib::ThreadPool&>().enqueue(
                                                 std::function<void()>()))>);

// Each accepted connection becomes one task; counting the tasks counts the connections.
class ColaContada : public httplib::TaskQueue
{
public:
    // Eight worker threads serve connections, and a stalled or trickling response holds one of
    // them while it waits.
    explicit ColaContada(std::shared_ptr<EstadoDetencion> estado) : estado_(std::move(estado)), hilos_(8) {}
    RetornoEncolar enqueue(std::function<void()> tarea) override
    {
        ++estado_->conexiones;
        return hilos_.enqueue(std::move(tarea));
    }
    void shutdown() override { hilos_.shutdown(); }

private:
    std::shared_ptr<EstadoDetencion> estado_;
    httplib::ThreadPool hilos_;
};

std::string Tipo(const std::string& ruta)
{
    // The extension is whatever follows the last dot, lowercased: "/a/B.JPG" gives image/jpeg, and
    // a path with no dot or an unknown extension gives application/octet-stream.
    const auto punto = ruta.rfind('.');
    std::string ext = punto == std::string::npos ? std::string() : ruta.substr(punto + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "htm" || ext == "html")
        return "text/html";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "gif")
        return "image/gif";
    if (ext == "png")
        return "image/png";
    if (ext == "bmp")
        return "image/bmp";
    return "application/octet-stream";
}

// Only paths inside the served folder: no ".." steps, no NUL, no backslash.
bool RutaSegura(const std::string& ruta)
{
    // The leading '/' matters because the path is appended straight to carpeta_.
    if (ruta.empty() || ruta[0] != '/' || ruta.find('\0') != std::string::npos ||
        ruta.find('\\') != std::string::npos)
        return false;
    std::istringstream partes(ruta);
    std::string parte;
    // "/a/../b" splits into "", "a", "..", "b" and is refused; only a step that is exactly ".."
    // counts.
    while (std::getline(partes, parte, '/'))
        if (parte == "..")
            return false;
    return true;
}

bool LeerArchivo(const std::string& ruta, std::string& contenido)
{
    std::error_code error;
    // Directories and missing paths fail here and end as 404; the error_code overload does not
    // throw.
    if (!std::filesystem::is_regular_file(ruta, error))
        return false;
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo)
        return false;
    std::ostringstream todo;
    todo << archivo.rdbuf();
    contenido = todo.str();
    return true;
}

} // namespace

ServidorSitio::ServidorSitio(std::string carpeta)
    : carpeta_(std::move(carpeta)), detencion_(std::make_shared<EstadoDetencion>())
{
}

ServidorSitio::~ServidorSitio()
{
    Detener();
}

int ServidorSitio::Iniciar(int puerto)
{
    // Any earlier server is stopped and its thread joined first, then detenido is cleared so that
    // new stalls wait again.
    Detener();
    {
        std::lock_guard<std::mutex> candado(detencion_->mutex);
        detencion_->detenido = false;
    }
    servidor_ = std::make_unique<httplib::Server>();
    auto estado = detencion_;
    // httplib builds its queue through this, so every accepted connection passes through
    // ColaContada's count.
    servidor_->new_task_queue = [estado] { return new ColaContada(estado); };
    // With keep-alive, one connection can carry many requests, so Conexiones can stay far below
    // the number of requests.
    servidor_->set_keep_alive_max_count(100000);
    servidor_->set_keep_alive_timeout(10);
    // Headers and body go out in separate writes; without this each response waits for a delayed ACK.
    servidor_->set_tcp_nodelay(true);
    servidor_->Get(".*", [this](const httplib::Request& pedido, httplib::Response& respuesta) {
        RespuestaSitio r;
        // The delay comes before any fault handling, so it also slows 404 and 500 answers.
        if (retardo_.count() > 0)
            std::this_thread::sleep_for(retardo_);
        Atender(pedido.path, r);
        respuesta.status = r.estado;
        if (r.falla == Falla::Detenida || r.falla == Falla::DetenidaAMedias) {
            auto estado = detencion_;
            auto cuerpo = std::make_shared<std::string>(std::move(r.cuerpo));
            const size_t antes = r.falla == Falla::DetenidaAMedias ? cuerpo->size() / 2 : 0;
            // The announced length is one byte more than the body, so the response never
            // completes. For DetenidaAMedias with a 10-byte body, the first call writes 5 bytes.
            // The next call, from offset 5, waits until Detener or 120 seconds, then returns false
            // to end the connection. For Detenida, antes is 0, so the very first call waits.
            respuesta.set_content_provider(
                cuerpo->size() + 1, r.tipo,
                [estado, cuerpo, antes](size_t desde, size_t, httplib::DataSink& sumidero) {
                    if (desde < antes)
                        return sumidero.write(cuerpo->data(), antes);
                    std::unique_lock<std::mutex> candado(estado->mutex);
                    estado->aviso.wait_for(candado, std::chrono::seconds(120),
                                           [&] { return estado->detenido; });
                    return false;
                });
        } else if (r.falla == Falla::Goteo) {
            auto estado = detencion_;
            auto cuerpo = std::make_shared<std::string>(std::move(r.cuerpo));
            const std::size_t paso = std::max<std::size_t>(1, r.goteoBytes);
            const auto pausa = r.goteoPausa;
            respuesta.set_content_provider(
                cuerpo->size(), r.tipo,
                [estado, cuerpo, paso, pausa](size_t desde, size_t, httplib::DataSink& sumidero) {
                    // The first chunk goes out at once. Each later one waits pausa first, and a
                    // stop during that wait ends the response.
                    if (desde > 0) {
                        std::unique_lock<std::mutex> candado(estado->mutex);
                        if (estado->aviso.wait_for(candado, pausa, [&] { return estado->detenido; }))
                            return false;
                    }
                    // Each call sends at most paso bytes from desde, so a 10-byte body at 4 bytes
                    // a step goes out as 4, 4, 2.
                    return sumidero.write(cuerpo->data() + desde, std::min(paso, cuerpo->size() - desde));
                });
        } else if (r.falla == Falla::Cortada) {
            auto cuerpo = std::make_shared<std::string>(std::move(r.cuerpo));
            // The full length is announced but only half is written. httplib then calls again from
            // that offset, and returning false there drops the connection short of the announced
            // length.
            respuesta.set_content_provider(cuerpo->size(), r.tipo,
                                           [cuerpo](size_t desde, size_t, httplib::DataSink& sumidero) {
                                               if (desde > 0)
                                                   return false; // breaks the connection off
                                               sumidero.write(cuerpo->data(), cuerpo->size() / 2);
                                               return true;
                                           });
        } else {
            respuesta.set_content(r.cuerpo, r.tipo);
        }
    });
    // Port 0 takes any free loopback port. A failure on either path ends as 0, with the server
    // discarded.
    const int obtenido = puerto == 0 ? servidor_->bind_to_any_port("127.0.0.1")
                                     : (servidor_->bind_to_port("127.0.0.1", puerto) ? puerto : -1);
    if (obtenido <= 0) {
        servidor_.reset();
        return 0;
    }
    puerto_ = obtenido;
    // listen_after_bind blocks, so it runs on hilo_; the loop below waits until the server is
    // running so requests succeed as soon as Iniciar returns.
    hilo_ = std::thread([s = servidor_.get()] { s->listen_after_bind(); });
    while (!servidor_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return puerto_;
}

void ServidorSitio::Detener()
{
    {
        // Waiters are released before stop(), so providers blocked in wait_for return false and
        // free their threads instead of holding shutdown for up to 120 seconds.
        std::lock_guard<std::mutex> candado(detencion_->mutex);
        detencion_->detenido = true;
    }
    detencion_->aviso.notify_all();
    if (servidor_)
        servidor_->stop();
    if (hilo_.joinable())
        hilo_.join();
    // Resetting lets a later Iniciar build a fresh server. When nothing is running, Detener only
    // sets detenido and notifies.
    servidor_.reset();
}

bool ServidorSitio::Activo() const
{
    return servidor_ && servidor_->is_running();
}

std::string ServidorSitio::Direccion() const
{
    return "http://127.0.0.1:" + std::to_string(puerto_);
}

void ServidorSitio::PonerFalla(const std::string& ruta, Falla falla)
{
    std::lock_guard<std::mutex> candado(mutex_);
    fallas_[ruta] = falla;
}

void ServidorSitio::PonerGoteo(std::size_t bytes, std::chrono::milliseconds pausa, bool todas)
{
    std::lock_guard<std::mutex> candado(mutex_);
    goteoBytes_ = bytes;
    goteoPausa_ = pausa;
    goteoEnTodas_ = todas;
}

void ServidorSitio::QuitarFallas()
{
    std::lock_guard<std::mutex> candado(mutex_);
    fallas_.clear();
}

std::vector<std::string> ServidorSitio::Pedidos() const
{
    std::lock_guard<std::mutex> candado(mutex_);
    return pedidos_;
}

void ServidorSitio::BorrarPedidos()
{
    std::lock_guard<std::mutex> candado(mutex_);
    pedidos_.clear();
}

int ServidorSitio::Conexiones() const
{
    // The count covers the object's whole life, because Iniciar reuses detencion_ and never resets
    // it.
    return detencion_->conexiones.load();
}

void ServidorSitio::Atender(const std::string& ruta, RespuestaSitio& respuesta)
{
    Falla falla = Falla::Ninguna;
    {
        std::lock_guard<std::mutex> candado(mutex_);
        // Every request is logged first, including those that end as 404 or with an error status.
        pedidos_.push_back(ruta);
        // A fault set on the exact path wins over the blanket trickle, so PonerFalla(ruta,
        // Falla::Ninguna) exempts one path from it.
        if (const auto f = fallas_.find(ruta); f != fallas_.end())
            falla = f->second;
        else if (goteoEnTodas_)
            falla = Falla::Goteo;
        respuesta.goteoBytes = goteoBytes_;
        respuesta.goteoPausa = goteoPausa_;
    }
    // Status faults answer without touching the disk, so they also work for paths that have no
    // file.
    if (falla == Falla::NoEncontrado || falla == Falla::ErrorInterno) {
        respuesta.estado = falla == Falla::NoEncontrado ? 404 : 500;
        respuesta.cuerpo = respuesta.estado == 404 ? "<html><body>No existe</body></html>"
                                                   : "<html><body>Error del servidor</body></html>";
        respuesta.tipo = "text/html";
        return;
    }
    // An unsafe or unreadable path becomes a plain 404. Any stall, cut or trickle fault is
    // dropped, because respuesta.falla stays Ninguna.
    if (!RutaSegura(ruta) || !LeerArchivo(carpeta_ + ruta, respuesta.cuerpo)) {
        respuesta.estado = 404;
        respuesta.cuerpo = "<html><body>No existe</body></html>";
        respuesta.tipo = "text/html";
        return;
    }
    respuesta.tipo = Tipo(ruta);
    // Only a served file carries a body fault to the handler.
    respuesta.falla = falla;
}

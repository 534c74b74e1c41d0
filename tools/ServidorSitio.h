#pragma once
// A small web server on 127.0.0.1 that serves one folder, for the downloader's tests, its demo and
// its benchmark. Faults can be put on single paths: an error status, a response that stalls, a body
// cut short, or a body that trickles out a few bytes at a time. Every request is logged.

#include "FallaSitio.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

class ServidorSitio
{
public:
    explicit ServidorSitio(std::string carpeta);
    ~ServidorSitio();
    ServidorSitio(const ServidorSitio&) = delete;
    ServidorSitio& operator=(const ServidorSitio&) = delete;

    // Starts listening on 127.0.0.1 (port 0: any free port). Returns the port, 0 on failure.
    int Iniciar(int puerto = 0);
    void Detener();
    bool Activo() const;
    int Puerto() const { return puerto_; }
    // "http://127.0.0.1:<port>"
    std::string Direccion() const;

    // `ruta` is the request path as sent, beginning with "/".
    void PonerFalla(const std::string& ruta, Falla falla);
    void QuitarFallas();

    // Every response waits this long before it is sent (to watch a slow site).
    void PonerRetardo(std::chrono::milliseconds retardo) { retardo_ = retardo; }

    // The pace of a trickling body: `bytes` bytes, then a pause of `pausa`, and so on. With `todas`
    // every response trickles, not only those of paths given the fault Goteo.
    void PonerGoteo(std::size_t bytes, std::chrono::milliseconds pausa, bool todas = false);

    // The request paths received, in order.
    std::vector<std::string> Pedidos() const;
    void BorrarPedidos();
    // Connections accepted so far.
    int Conexiones() const;

private:
    void Atender(const std::string& ruta, struct RespuestaSitio& respuesta);

    std::string carpeta_;
    std::unique_ptr<httplib::Server> servidor_;
    std::thread hilo_;
    int puerto_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, Falla> fallas_;
    std::vector<std::string> pedidos_;
    std::shared_ptr<struct EstadoDetencion> detencion_;
    std::chrono::milliseconds retardo_{0};
    std::size_t goteoBytes_ = 1;
    std::chrono::milliseconds goteoPausa_{1000};
    bool goteoEnTodas_ = false;
};

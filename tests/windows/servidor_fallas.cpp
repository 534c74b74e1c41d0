// The site server for the Windows tests, which run under Wine and reach it on 127.0.0.1. Runs until its
// standard input closes, and prints the address it listens on as its first line of output.
//
//   servidor_fallas <folder> [/path=fault ...]   serves a folder with faults on the paths given
//                                                 (fault: 404, 500, detenida, amedias, cortada)
//   servidor_fallas --control                    makes, starts and watches site servers on request of
//                                                 the Windows stand-in of ServidorSitio (remoto/)
#include "ServidorSitio.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Fault names as they travel in text, both in the control server's "falla" order and in
// "/path=fault" arguments on the command line.
const std::map<std::string, Falla> kFallas = {
    {"ninguna", Falla::Ninguna},   {"404", Falla::NoEncontrado},        {"500", Falla::ErrorInterno},
    {"detenida", Falla::Detenida}, {"amedias", Falla::DetenidaAMedias}, {"cortada", Falla::Cortada},
    {"goteo", Falla::Goteo}};

// Site servers by number, each the server of one ServidorSitio object on the Windows side.
class Control
{
public:
    // Serves one control request; the order is the URL path without its leading "/", and the
    // answer is plain text, empty for orders that return nothing.
    void Atender(const httplib::Request& pedido, httplib::Response& respuesta)
    {
        // All requests are served one at a time under this lock, since the HTTP server may run
        // handlers on several threads at once while they share servidores_ and ultimo_.
        std::lock_guard<std::mutex> candado(mutex_);
        const std::string orden = pedido.path.substr(1);
        auto numero = [&](const char* nombre) {
            // A parameter that is absent reads as 0.
            return pedido.has_param(nombre) ? std::stol(pedido.get_param_value(nombre)) : 0L;
        };
        if (orden == "nuevo") {
            // Numbers start at 1 and are never reused, even after "borrar", so a removed object's
            // number never reaches a newer server.
            servidores_[++ultimo_] = std::make_unique<ServidorSitio>(pedido.get_param_value("carpeta"));
            return Responder(respuesta, std::to_string(ultimo_));
        }
        const auto encontrado = servidores_.find(static_cast<int>(numero("id")));
        // An unknown id gets 404, which the Windows client turns into an empty answer.
        if (encontrado == servidores_.end()) {
            respuesta.status = 404;
            return;
        }
        ServidorSitio& s = *encontrado->second;
        std::string texto;
        if (orden == "iniciar") {
            texto = std::to_string(s.Iniciar(static_cast<int>(numero("puerto"))));
        } else if (orden == "detener") {
            s.Detener();
        } else if (orden == "activo") {
            texto = std::to_string(s.Activo() ? 1 : 0);
        } else if (orden == "falla") {
            const auto falla = kFallas.find(pedido.get_param_value("falla"));
            if (falla == kFallas.end()) {
                // An unknown fault name gets 400 and leaves the server's faults unchanged.
                respuesta.status = 400;
                return;
            }
            s.PonerFalla(pedido.get_param_value("ruta"), falla->second);
        } else if (orden == "quitarfallas") {
            s.QuitarFallas();
        } else if (orden == "retardo") {
            s.PonerRetardo(std::chrono::milliseconds(numero("ms")));
        } else if (orden == "goteo") {
            s.PonerGoteo(static_cast<std::size_t>(numero("bytes")), std::chrono::milliseconds(numero("ms")),
                         numero("todas") != 0);
        } else if (orden == "pedidos") {
            // One request per line, each ended by "\n", as the Windows client splits them.
            for (const std::string& p : s.Pedidos())
                texto += p + "\n";
        } else if (orden == "borrarpedidos") {
            s.BorrarPedidos();
        } else if (orden == "conexiones") {
            texto = std::to_string(s.Conexiones());
        } else if (orden == "borrar") {
            // The ServidorSitio object is destroyed here through its unique_ptr; a later order
            // with this id gets 404.
            servidores_.erase(encontrado);
        } else {
            respuesta.status = 404;
            return;
        }
        Responder(respuesta, texto);
    }

private:
    static void Responder(httplib::Response& respuesta, const std::string& texto)
    {
        respuesta.set_content(texto, "text/plain");
    }

    std::mutex mutex_;
    std::map<int, std::unique_ptr<ServidorSitio>> servidores_;
    int ultimo_ = 0;
};

void EsperarEntrada()
{
    while (std::getchar() != EOF) {
    }
}

int Controlar()
{
    Control control;
    httplib::Server servidor;
    servidor.Get(".*", [&](const httplib::Request& p, httplib::Response& r) { control.Atender(p, r); });
    // Binds to a free port chosen by the system, on the loopback address only.
    const int puerto = servidor.bind_to_any_port("127.0.0.1");
    if (puerto <= 0) {
        std::fprintf(stderr, "no se pudo abrir el puerto\n");
        return 1;
    }
    // Serving runs on its own thread so that the main thread can print the address and then wait
    // on standard input.
    std::thread hilo([&] { servidor.listen_after_bind(); });
    // The socket is already bound, so the address is usable as soon as it is printed.
    std::printf("http://127.0.0.1:%d\n", puerto);
    std::fflush(stdout);
    EsperarEntrada();
    // Once standard input closes, serving is stopped and its thread joined before the Control
    // object and the server go out of scope.
    servidor.stop();
    hilo.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s <carpeta> [/ruta=falla ...] | --control\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "--control") == 0)
        return Controlar();
    ServidorSitio servidor(argv[1]);
    for (int i = 2; i < argc; ++i) {
        // The last "=" splits the argument, so a path may itself hold "=": "/a=b=404" puts fault
        // 404 on "/a=b".
        const char* igual = std::strrchr(argv[i], '=');
        // An argument without "=" is treated as an unknown fault, which also keeps the subtraction
        // below from running on a null pointer.
        const auto falla = igual ? kFallas.find(igual + 1) : kFallas.end();
        if (falla == kFallas.end()) {
            std::fprintf(stderr, "falla desconocida: %s\n", argv[i]);
            return 2;
        }
        servidor.PonerFalla(std::string(argv[i], static_cast<std::size_t>(igual - argv[i])), falla->second);
    }
    // Port 0 asks for any free port; a return of 0 means none could be opened.
    if (servidor.Iniciar() == 0) {
        std::fprintf(stderr, "no se pudo abrir el puerto\n");
        return 1;
    }
    std::printf("%s\n", servidor.Direccion().c_str());
    std::fflush(stdout);
    // Serving goes on until standard input closes, and then the server is stopped before it is
    // destroyed.
    EsperarEntrada();
    servidor.Detener();
    return 0;
}

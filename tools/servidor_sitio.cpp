// Serves a folder on 127.0.0.1 until it is stopped (SIGINT or SIGTERM). Prints the site's address on
// its first line of output.
//
//   servidor_sitio <folder> [port] [delay of each response in ms] [drip: <bytes>/<pause in ms>]
//
// With a drip pace every body trickles out: that many bytes, then the pause, and so on. When the
// environment names a file in SERVIDOR_SITIO_PEDIDOS, the paths asked for are written to it, one a line,
// when the server stops.
#include "ServidorSitio.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t terminar = 0;
void AlTerminar(int)
{
    terminar = 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s <carpeta> [puerto] [retardo en ms] [goteo: bytes/pausa en ms]\n",
                     argv[0]);
        return 2;
    }
    ServidorSitio servidor(argv[1]);
    if (servidor.Iniciar(argc > 2 ? std::atoi(argv[2]) : 0) == 0) {
        std::fprintf(stderr, "no se pudo abrir el puerto\n");
        return 1;
    }
    if (argc > 3)
        servidor.PonerRetardo(std::chrono::milliseconds(std::atoi(argv[3])));
    if (argc > 4) {
        const std::string goteo = argv[4];
        const auto barra = goteo.find('/');
        const long bytes = std::atol(goteo.c_str());
        const long pausa = barra == std::string::npos ? 1000 : std::atol(goteo.c_str() + barra + 1);
        if (bytes > 0)
            servidor.PonerGoteo(static_cast<std::size_t>(bytes), std::chrono::milliseconds(pausa), true);
    }
    std::signal(SIGINT, AlTerminar);
    std::signal(SIGTERM, AlTerminar);
    std::printf("%s\n", servidor.Direccion().c_str());
    std::fflush(stdout);
    while (!terminar)
        ::pause();
    servidor.Detener();
    if (const char* archivo = std::getenv("SERVIDOR_SITIO_PEDIDOS")) {
        if (std::FILE* f = std::fopen(archivo, "w")) {
            for (const std::string& pedido : servidor.Pedidos())
                std::fprintf(f, "%s\n", pedido.c_str());
            std::fclose(f);
        }
    }
    std::fprintf(stderr, "%zu pedidos, %d conexiones\n", servidor.Pedidos().size(), servidor.Conexiones());
    return 0;
}

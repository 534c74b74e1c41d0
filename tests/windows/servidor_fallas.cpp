// The site server for the Windows tests, which run under Wine and reach it on 127.0.0.1: serves a
// folder with faults on the paths given, prints the site's address on its first line of output and
// runs until its standard input closes.
//
//   servidor_fallas <folder> [/path=fault ...]   fault: 404, 500, detenida, amedias, cortada
#include "ServidorSitio.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: %s <carpeta> [/ruta=falla ...]\n", argv[0]);
        return 2;
    }
    const std::map<std::string, Falla> nombres = {{"404", Falla::NoEncontrado},
                                                  {"500", Falla::ErrorInterno},
                                                  {"detenida", Falla::Detenida},
                                                  {"amedias", Falla::DetenidaAMedias},
                                                  {"cortada", Falla::Cortada}};
    ServidorSitio servidor(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const char* igual = std::strrchr(argv[i], '=');
        const auto falla = igual ? nombres.find(igual + 1) : nombres.end();
        if (falla == nombres.end()) {
            std::fprintf(stderr, "falla desconocida: %s\n", argv[i]);
            return 2;
        }
        servidor.PonerFalla(std::string(argv[i], static_cast<std::size_t>(igual - argv[i])), falla->second);
    }
    if (servidor.Iniciar() == 0) {
        std::fprintf(stderr, "no se pudo abrir el puerto\n");
        return 1;
    }
    std::printf("%s\n", servidor.Direccion().c_str());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    servidor.Detener();
    return 0;
}

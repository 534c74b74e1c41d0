#include "platform/modulos.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

// The module's bytes, built into the program (abisora_programa_con_modulo in platform/CMakeLists.txt).
// Weak: a program without a module (a test that links this group) still links, and finds none.
extern "C" __attribute__((weak)) const char abisora_modulo_inicio[];
extern "C" __attribute__((weak)) const char abisora_modulo_fin[];

namespace platform {

namespace {

// Writes the whole buffer; false on a write error.
bool EscribirTodo(int fd, const char* datos, size_t largo)
{
    while (largo > 0) {
        const ssize_t n = ::write(fd, datos, largo);
        if (n <= 0)
            return false;
        datos += n;
        largo -= static_cast<size_t>(n);
    }
    return true;
}

// A file that lives only in memory and has no name in any folder, so nothing is left behind and
// nobody can swap it between writing and loading. Where the system makes such files not executable
// by default, it is asked for an executable one.
int ArchivoEnMemoria()
{
#ifndef MFD_EXEC
    constexpr unsigned MFD_EXEC = 0x0010U;
#endif
    const int fd = ::memfd_create("ventanas", MFD_CLOEXEC | MFD_EXEC);
    return fd >= 0 || errno != EINVAL ? fd : ::memfd_create("ventanas", MFD_CLOEXEC);
}

// Where no such file can be had (or it cannot be loaded): a file of this user's alone in the runtime
// folder, removed as soon as it is loaded.
void* CargarDesdeCarpeta(const char* datos, size_t largo)
{
    const char* carpeta = std::getenv("XDG_RUNTIME_DIR");
    std::string ruta = std::string(carpeta && *carpeta ? carpeta : "/tmp") + "/abisora-ventanas-XXXXXX";
    const int fd = ::mkstemp(ruta.data());
    if (fd < 0)
        return nullptr;
    void* modulo = EscribirTodo(fd, datos, largo) ? ::dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
    ::close(fd);
    ::unlink(ruta.c_str());
    return modulo;
}

// Loads the module; its open symbols are resolved against the program's own.
void* CargarModulo()
{
    // The two symbols are the ends of one block of bytes, compared as addresses.
    const auto inicio = reinterpret_cast<std::uintptr_t>(abisora_modulo_inicio);
    const auto fin = reinterpret_cast<std::uintptr_t>(abisora_modulo_fin);
    if (inicio == 0 || fin <= inicio)
        return nullptr;
    const size_t largo = static_cast<size_t>(fin - inicio);
    void* modulo = nullptr;
    const int fd = ArchivoEnMemoria();
    if (fd >= 0) {
        if (EscribirTodo(fd, abisora_modulo_inicio, largo))
            modulo = ::dlopen(("/proc/self/fd/" + std::to_string(fd)).c_str(), RTLD_NOW | RTLD_LOCAL);
        ::close(fd); // the loaded module keeps its own mapping
    }
    return modulo ? modulo : CargarDesdeCarpeta(abisora_modulo_inicio, largo);
}

} // namespace

int EjecutarModuloVentanas(int argc, char* argv[])
{
    void* modulo = CargarModulo();
    using Entrada = int (*)(int, char*[]);
    const auto entrada =
        modulo ? reinterpret_cast<Entrada>(::dlsym(modulo, "abisora_modulo_ventanas")) : nullptr;
    if (!entrada) {
        const char* error = ::dlerror();
        std::fprintf(stderr, "No se pudo cargar la ventana del programa: %s\n", error ? error : "?");
        return 1;
    }
    // The module stays loaded until the program ends: its objects may live until then.
    return entrada(argc, argv);
}

} // namespace platform

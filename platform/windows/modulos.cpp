#include "platform/modulos.h"

namespace platform {

// The window part is linked into the program file.
int EjecutarModuloVentanas(int argc, char* argv[])
{
    return abisora_modulo_ventanas(argc, argv);
}

} // namespace platform

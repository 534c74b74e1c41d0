// Before each case: the installer's modules as a new program starts them.
#include "common/Reinicios.h"
#include "installer/Desinstalar.h"
#include "installer/Instalar.h"

namespace {

const ReinicioDeModulos reinicio([] {
    Reiniciar_Instalacion();
    Reiniciar_Desinstalacion();
});

} // namespace

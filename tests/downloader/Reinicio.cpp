// Before each case: the downloader's modules as a new program starts them.
#include "common/Reinicios.h"
#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/Corridas.h"
#include "downloader/Cosecha.h"
#include "platform/instances.h"

namespace {

const ReinicioDeModulos reinicio([] {
    Reiniciar_Estado_Halvex();
    Reiniciar_Conexion();
    Reiniciar_Corridas();
    Reiniciar_Cosecha();
    platform::Reiniciar_Instancias();
});

} // namespace

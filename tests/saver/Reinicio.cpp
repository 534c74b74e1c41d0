// Before each case: the saver's modules as a new program starts them.
#include "common/Reinicios.h"
#include "saver/ListaTesvos.h"
#include "saver/OpcionesDeLinea.h"
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "saver/modNoFlickScroll.h"
#include "saver/vSSaver.h"

namespace {

const ReinicioDeModulos reinicio([] {
    Reiniciar_Arranque();
    Reiniciar_Opciones_De_Linea();
    Reiniciar_Estado_SSaver();
    Reiniciar_Show();
    Reiniciar_Movimiento();
    Reiniciar_Lista_Tesvos();
});

} // namespace

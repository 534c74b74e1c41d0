/*
 * Loads and stores the user's idle wait in the settings store as a number of minutes, held to 1 to
 * 120.
 */
#include "shared/EsperaInactividad.h"

#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <algorithm>

namespace {
const QString kEsperaMinutos = QStringLiteral("EsperaMinutos");
}

qint16 Cargar_Espera_Minutos()
{
    const qint16 minutos = Acotar<qint16>(Val(Buscar_Valor(kEsperaMinutos)));
    // Zero is checked before clamping, so 0 gives 10, not 1.
    if (minutos == 0)
        return kEsperaMinutosPredeterminada;
    return std::clamp(minutos, kEsperaMinutosMinima, kEsperaMinutosMaxima);
}

bool Grabar_Espera_Minutos(qint16 minutos)
{
    const qint16 acotados = std::clamp(minutos, kEsperaMinutosMinima, kEsperaMinutosMaxima);
    return Grabar_Registro(Ambito::Usuario, kClaveAbisora, kEsperaMinutos, QString::number(acotados));
}

#include "common/Reinicios.h"

#include <utility>
#include <vector>

namespace {

// Filled while the test program's static objects are made, before main runs.
std::vector<std::function<void()>>& Reinicios()
{
    static std::vector<std::function<void()>> reinicios;
    return reinicios;
}

} // namespace

ReinicioDeModulos::ReinicioDeModulos(std::function<void()> reiniciar)
{
    Reinicios().push_back(std::move(reiniciar));
}

void Reiniciar_Modulos()
{
    for (const std::function<void()>& reiniciar : Reinicios())
        reiniciar();
}

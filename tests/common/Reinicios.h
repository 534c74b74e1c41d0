#pragma once
// The module state of the libraries a test program links, put back before each of its cases. A test
// program names its modules' resets once, in a file of its own:
//   const ReinicioDeModulos reinicio([] { Reiniciar_Show(); Reiniciar_Movimiento(); });
// tests/common/main.cpp runs every reset so named before each case, so that the case finds the state a
// new program starts with, whatever the cases before it left.

#include <functional>

class ReinicioDeModulos
{
public:
    explicit ReinicioDeModulos(std::function<void()> reiniciar);
};

// Runs every reset named so far, in the order they were named.
void Reiniciar_Modulos();

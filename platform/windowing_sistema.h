#pragma once
// What the windows group asks of each operating system beyond Qt (windowing.cpp holds the rest).

#include <QtGlobal>

namespace platform::ventanas {

// True when `ventana` names an existing window of the system that a preview can be placed into.
bool EsVentanaAnfitriona(quintptr ventana);

} // namespace platform::ventanas

#pragma once
// What a running copy does when another copy asks it to come to the front. The part of the group
// that knows windows installs it (instances_ventanas.cpp), so that a program without windows keeps
// its title findable without the window libraries.

namespace platform {

// Installs the action; null: nothing is done (a copy without windows).
void FijarAccionAlFrente(void (*accion)());

} // namespace platform

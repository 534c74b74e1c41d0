#pragma once
// Modules group: the part of a program that needs the window libraries can live in a module of its
// own, loaded only when the program shows a window, so that a run without windows starts without
// them. The module stays inside the program file: the program is still one file.
//
// On Linux the module's bytes are built into the program; they are loaded from memory and the module
// uses the program's own functions and state. On Windows the program is one static file and the
// window part is simply linked in.

// The entry of the window part: takes the program's command line and returns its exit code. The
// program's window part defines it.
extern "C" int abisora_modulo_ventanas(int argc, char* argv[]);

namespace platform {

// Runs the window part with the command line: loads its module first where it lives in one. Returns
// the exit code, or 1 when the module cannot be loaded (after a message on the standard error).
int EjecutarModuloVentanas(int argc, char* argv[]);

} // namespace platform

#pragma once
// Instances group: the program title that names a running copy, the test that another copy of the
// same program file runs, and finding a copy by its title to bring it to the front.

#include <QString>

namespace platform {

// Sets the program's title. The running copy is then findable under this title by other processes
// (as long as no other live copy already holds it).
void PonerTituloPrograma(const QString& titulo);
QString TituloPrograma();

// True when another process runs the same program file.
bool OtraCopiaEnEjecucion();

// Looks for a running copy whose title is exactly `titulo`; when found, asks it to restore and
// raise its main window and returns true.
bool TraerAlFrente(const QString& titulo);

// Ends this program at once: no window unloads, nothing is saved.
[[noreturn]] void TerminarPrograma();

} // namespace platform

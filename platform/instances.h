#pragma once
// Instances group: the program title that names a running copy, the test that another copy of the
// same program file runs, finding a copy by its title to bring it to the front, and the lock that keeps
// two copies from working in one files folder.
//
// A program's start-up (its first title, the test for another copy, and the guard when it is called)
// is decided by one copy at a time: two copies started at the same moment decide one after the other,
// so at most one of them goes on.

#include <QString>

namespace platform {

// Sets the program's title. The running copy is then findable under this title by other processes
// (as long as no other live copy already holds it).
void PonerTituloPrograma(const QString& titulo);
QString TituloPrograma();

// True when another process runs the same program file. Asked once per run; the answer is kept.
bool OtraCopiaEnEjecucion();

// True when another process holds the title `titulo`; a title this copy holds is not looked for.
bool OtraCopiaConTitulo(const QString& titulo);

// Looks for a running copy whose title is exactly `titulo`; when found, asks it to restore and
// raise its main window and returns true.
bool TraerAlFrente(const QString& titulo);

// Ends this program at once: no window unloads, nothing is saved.
[[noreturn]] void TerminarPrograma();

// Takes the lock of the files folder `carpeta` for the life of this process, so that two copies of
// the downloader (also from different program files) never work in one files folder at the same time.
// False only when another process holds it; true when this process holds it, and also when the folder
// offers no lock to take (missing, or no lock can be made in it), since the work then fails or goes on
// as it would without one. Nothing is left in the folder once the process has ended.
bool BloquearCarpetaArchivos(const QString& carpeta);

// Puts the group back as a program starts: no title, no answer kept, no lock held (for tests).
void Reiniciar_Instancias();

} // namespace platform

#pragma once
// System group: the clock, the program's own folder and file-system tests that accept "\" and "/".

#include <QDate>
#include <QString>

namespace platform {

// Milliseconds since an arbitrary start, like GetTickCount; tests may move it.
qint64 TickCount();
// Today's date; tests may fix it.
QDate Hoy();

// Clock overrides for tests. An invalid date / negative tick count returns to the real clock.
void FijarHoy(const QDate& fecha);
void FijarTickCount(qint64 ms);

// The folder the running program was started from, with the platform's separators, never ending
// with a separator (except for a bare root "/").
QString CarpetaPrograma();
// The running program's own file.
QString ArchivoPrograma();

// Writes `texto` to the program's standard output (a window program started from a console on Windows
// writes to that console). Used for the usage that "--help" prints.
void EscribirEnConsola(const QString& texto);
// The same on the program's standard error.
void EscribirError(const QString& texto);

// A path of the programs (which may use "\" as Windows does) in the form the file system wants.
QString RutaLocal(const QString& ruta);

bool ExisteArchivo(const QString& ruta);
bool ExisteCarpeta(const QString& ruta);

// Reads confined to a folder. The file `ruta` as it really lies on disk, with "." and ".." and every
// symbolic link resolved, when that is a regular file inside the folder `carpeta` (itself resolved the
// same way); empty when it is missing, is not a regular file, or lies outside. What a page or the
// catalogue names is read through this, so that no reference leads a reader out of the files folder.
QString ArchivoDentroDe(const QString& carpeta, const QString& ruta);

} // namespace platform

// ---- Writing inside a folder without following links ----
// The downloader writes only inside its files folder. Every level below that folder is opened without
// following a symbolic link, so a link planted in the cache cannot lead a folder or a file elsewhere.
// The folder itself may be reached through links.

namespace platform {

// Makes the folder `ruta` inside `raiz`, with any missing levels. False when `ruta` does not lie
// inside `raiz`, or one of its levels is a link or not a folder.
bool CrearCarpetaDentro(const QString& raiz, const QString& ruta);
// True when `ruta` lies inside `raiz` and is a regular file reached without following a link.
bool ExisteArchivoDentro(const QString& raiz, const QString& ruta);

// A folder inside `raiz` held open for writing files into it, reached as above; not valid when the
// folder does not lie inside `raiz`, is missing, or one of its levels is a link.
class CarpetaDentro
{
public:
    CarpetaDentro(const QString& raiz, const QString& ruta);
    ~CarpetaDentro();
    CarpetaDentro(const CarpetaDentro&) = delete;
    CarpetaDentro& operator=(const CarpetaDentro&) = delete;

    bool Valida() const { return manejador_ >= 0; }
    // The platform's handle of the open folder (a file descriptor on Linux).
    qintptr Manejador() const { return manejador_; }

private:
    qintptr manejador_ = -1;
};

} // namespace platform

#pragma once
// The file-system side of the profile-files group, one implementation per operating system: what
// identifies a version of a file, reading a file that must be a regular one, and replacing a file as a
// whole. The parse and the editing of the text are the same everywhere (profile.cpp).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace platform::perfil {

// A profile file larger than this is not read nor written: it cannot be a file these programs made,
// and reading it whole would only cost memory.
inline constexpr qint64 kTamanoMaximo = 16 * 1024 * 1024;

// What identifies one version of a file on disk; an atomic replace always changes it.
struct Firma
{
    quint64 dispositivo = 0;
    quint64 nodo = 0;
    qint64 tamano = 0;
    qint64 modificado = 0; // nanoseconds
    qint64 cambiado = 0;   // nanoseconds

    bool operator==(const Firma&) const = default;
};

enum class Estado
{
    Leido,    // a regular file, read whole
    Ausente,  // nothing under that name
    Rechazado // a symbolic link, a folder, a device, a pipe, a file too large, or a read error
};

// The signature of the regular file under `ruta`, without following a link; false for anything else.
bool FirmaDe(const QString& ruta, Firma& firma);

// Reads the file under `ruta` when it is a regular file (a link is not followed) of at most
// kTamanoMaximo bytes; opening it never waits (a pipe is refused, not waited on). `firma` receives the
// signature of what was read.
Estado LeerArchivoRegular(const QString& ruta, QByteArray& datos, Firma& firma);

// True when the file's last change happened in an earlier tick of the coarse clock than now: a
// program that rewrote the file within the tick of a read could have left its signature unchanged.
bool CambioEnTickAnterior(const Firma& firma);

// Puts `datos` under `ruta` in one step: written to a new file in the same folder, then renamed over
// the old name, so a reader sees the old file or the new one, never half. A link under that name is
// replaced, never followed.
bool ReemplazarArchivo(const QString& ruta, const QByteArray& datos);

} // namespace platform::perfil

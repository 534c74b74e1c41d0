/*
 * Decides whether the program's own idle watcher must start the show: never on Windows; elsewhere
 * only on a Wayland session where no xscreensaver process of this user shares the session's
 * display. The check scans /proc for such a process on every call.
 */
#include "platform/espera.h"

#ifndef _WIN32
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef _WIN32

bool EsperaPropia()
{
    return false;
}

#else

namespace {

// True when an xscreensaver daemon of this user runs for this session (its X display or its Wayland
// display): then it owns the wait.
bool XScreensaverDeLaSesion()
{
    QList<QByteArray> propias;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        const QByteArray valor = qgetenv(variable);
        if (!valor.isEmpty())
            propias << QByteArray(variable) + '=' + valor;
    }
    const QStringList procesos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& proceso : procesos) {
        const QString carpeta = QStringLiteral("/proc/") + proceso;
        struct stat datos
        {
        };
        // Non-numeric /proc entries give 0 and are skipped; the folder's owner is the process's
        // owner.
        if (proceso.toUInt() == 0 || ::stat(QFile::encodeName(carpeta).constData(), &datos) != 0 ||
            datos.st_uid != ::getuid())
            continue;
        QFile nombre(carpeta + QStringLiteral("/comm"));
        if (!nombre.open(QIODevice::ReadOnly) || nombre.readAll().trimmed() != "xscreensaver")
            continue;
        QFile entorno(carpeta + QStringLiteral("/environ"));
        if (!entorno.open(QIODevice::ReadOnly))
            continue;
        // The environment holds NUL-separated NAME=value entries, so a match needs the exact
        // value, e.g. DISPLAY=:0.
        const QList<QByteArray> variables = entorno.readAll().split('\0');
        for (const QByteArray& propia : propias) {
            if (variables.contains(propia))
                return true;
        }
    }
    return false;
}

} // namespace

bool EsperaPropia()
{
    // Without WAYLAND_DISPLAY the answer is false and /proc is never scanned.
    return !qgetenv("WAYLAND_DISPLAY").isEmpty() && !XScreensaverDeLaSesion();
}

#endif

} // namespace platform

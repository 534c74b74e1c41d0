#pragma once
// What the system group asks of each operating system beyond Qt (system.cpp holds the rest).

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace platform::sistema {

// The system's own millisecond clock, from an arbitrary start.
qint64 TickCountSistema();

// Whether two paths that differ only in letter case name the same file on this system.
extern const Qt::CaseSensitivity kMayusculasEnRutas;

// False for a path level that would leave its folder or name something else than a file or folder
// in it on this system ("..", ".", and where the system has them, drive or stream names).
bool NivelAdmitido(const QString& nivel);

// The levels of `ruta` below `raiz`, or false when `ruta` does not lie inside `raiz`.
bool NivelesDentro(const QString& raiz, const QString& ruta, QStringList& niveles);

} // namespace platform::sistema

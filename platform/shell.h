#pragma once
// Shell group: starting programs, opening a page or file in the user's programs, the about box.
// Tests replace the program starter with a recording one.

#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

// Starts `programa` with an argument list (never through a command interpreter) in the working
// folder `carpeta`, without waiting. False when it could not be started.
bool EjecutarPrograma(const QString& programa, const QStringList& argumentos, const QString& carpeta);

// Opens a local file or a web address with the user's preferred program (the browser for pages).
bool AbrirDocumento(const QString& rutaOUrl);

// The about box: a modal box over `padre` with the program's title, its further text and its icon.
void MostrarAcercaDe(QWidget* padre, const QString& titulo, const QString& texto, const QIcon& icono);

// For tests: route program starts and document openings to a recorder instead of the system.
// Pass empty functions to return to the real system.
using Iniciador =
    std::function<bool(const QString& programa, const QStringList& argumentos, const QString& carpeta)>;
using Abridor = std::function<bool(const QString& rutaOUrl)>;
void FijarIniciador(Iniciador iniciador);
void FijarAbridor(Abridor abridor);

} // namespace platform

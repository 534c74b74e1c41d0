#pragma once
// The watcher of a Wayland session: starts the show ("Abisora.scr /s", from the watcher's own folder)
// each time the user has been idle for the wait time, and lives as long as the session's compositor.

#include "platform/linux/vigia/FuenteInactividad.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <chrono>
#include <functional>
#include <memory>

class Vigia : public QObject
{
    Q_OBJECT
public:
    // `espera` gives the wait time; it is asked again each time the user comes back, so that a wait
    // changed in the options counts from the next idleness on.
    Vigia(std::unique_ptr<FuenteInactividad> fuente, std::function<std::chrono::milliseconds()> espera);

    // The show's program: Abisora.scr beside this program.
    static QString ProgramaShow();

private:
    void Mostrar();
    void Reanudar();

    std::unique_ptr<FuenteInactividad> fuente_;
    std::function<std::chrono::milliseconds()> espera_;
    std::chrono::milliseconds esperaVigente_{0};
    QPointer<QProcess> show_;
};

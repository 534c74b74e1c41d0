#pragma once
// What tells the watcher that the user has left and come back: one kind per desktop interface.

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class FuenteInactividad : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~FuenteInactividad() override = default;

    // (Re)starts watching: Inactivo comes once the user has been idle for `espera`, Activo when they
    // come back after that. Idleness that the desktop holds off (a video playing, a presentation)
    // does not count.
    virtual void Vigilar(std::chrono::milliseconds espera) = 0;
    // The interface in use, for the messages of the watcher.
    virtual QString Nombre() const = 0;

signals:
    void Inactivo();
    void Activo();
    // The desktop's side went away (the compositor or the session bus ended).
    void Perdida();
};

// The Wayland protocols: ext-idle-notify-v1 where the compositor offers it, else org_kde_kwin_idle.
// Null when the compositor offers neither (or this program does not run on Wayland). Waits for the
// compositor's list of interfaces before it returns.
std::unique_ptr<FuenteInactividad> FuenteWayland();
// GNOME's idle monitor on the session bus (org.gnome.Mutter.IdleMonitor), with the session manager's
// idle inhibitors where one runs. Null when the monitor is not on the bus.
std::unique_ptr<FuenteInactividad> FuenteGnome();

#pragma once
// Real Wayland compositors for the tests, headless, each on a private session bus and runtime folder:
// kwin_wayland --virtual (KDE Plasma), mutter --headless (GNOME) and sway's headless backend (wlroots).
// Where a compositor is not installed, Iniciar* give null and the reason (the Debian package to
// install).

#include "common/Entorno.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>
#include <memory>

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

// Calls `listo` until it is true or `ms` pass, letting the test's events run.
inline bool Esperar(const std::function<bool()>& listo, int ms = 15000)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!listo()) {
        if (reloj.elapsed() > ms)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// A session bus of its own (dbus-daemon), as a desktop session has.
class BusSesion
{
public:
    BusSesion()
    {
        dbus_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        if (dbus_.waitForStarted(5000) && dbus_.waitForReadyRead(5000))
            direccion_ = QString::fromUtf8(dbus_.readLine()).trimmed();
    }
    ~BusSesion()
    {
        dbus_.kill();
        dbus_.waitForFinished(3000);
    }
    QString Direccion() const { return direccion_; }
    // Ends the bus now (as when the session ends).
    void Terminar()
    {
        dbus_.terminate();
        dbus_.waitForFinished(3000);
    }

private:
    QProcess dbus_;
    QString direccion_;
};

class Compositor
{
public:
    enum class Tipo
    {
        Kwin,
        Mutter,
        Sway
    };

    // Starts the compositor; null with `razon` set when it cannot run here.
    static std::unique_ptr<Compositor> Iniciar(Tipo tipo, const Entorno& entorno, QString& razon)
    {
        auto c = std::unique_ptr<Compositor>(new Compositor(tipo, entorno));
        razon = c->Arrancar();
        if (!razon.isEmpty())
            return nullptr;
        return c;
    }

    ~Compositor()
    {
        Terminar();
        if (tipo_ == Tipo::Sway && !runtimeSway_.isEmpty())
            QDir(runtimeSway_).removeRecursively();
    }

    // Ends the compositor now (as when the session ends).
    void Terminar()
    {
        teclado_.kill();
        teclado_.waitForFinished(3000);
        if (proceso_.state() != QProcess::NotRunning) {
            proceso_.terminate();
            if (!proceso_.waitForFinished(5000)) {
                proceso_.kill();
                proceso_.waitForFinished(3000);
            }
        }
    }

    // The environment of a client of this compositor and its session.
    QProcessEnvironment Cliente() const
    {
        QProcessEnvironment e = entorno_.Proceso();
        e.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Direccion());
        e.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        e.remove(QStringLiteral("DISPLAY"));
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return e;
    }
    QString Bus() const { return bus_.Direccion(); }
    void TerminarBus() { bus_.Terminar(); }
    // When the compositor started, in microseconds of the monotonic clock: no input came since.
    qint64 Inicio() const { return inicio_; }
    QString Socket() const { return socket_; }
    bool Vivo() const { return proceso_.state() == QProcess::Running; }
    QString Salida() { return QString::fromUtf8(proceso_.readAll()); }

private:
    Compositor(Tipo tipo, const Entorno& entorno) : tipo_(tipo), entorno_(entorno) {}

    QString Arrancar()
    {
        if (bus_.Direccion().isEmpty())
            return QStringLiteral("no session bus: dbus-daemon (Debian package dbus) is missing");
        QProcessEnvironment e = entorno_.Proceso();
        e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.Direccion());
        e.remove(QStringLiteral("DISPLAY"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        e.remove(QStringLiteral("QT_QPA_PLATFORM"));
        socket_ = QStringLiteral("abisora-prueba-%1").arg(::getpid());
        QString programa;
        QStringList argumentos;
        QString runtime = entorno_.Runtime();
        switch (tipo_) {
        case Tipo::Kwin: {
            const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
            if (kwin.isEmpty())
                return QStringLiteral("kwin_wayland is not installed (Debian package kwin-wayland)");
            // The packaged program carries a file capability that a container may refuse to run: a
            // copy has none.
            programa = entorno_.Raiz() + QStringLiteral("/kwin_wayland");
            QFile::remove(programa);
            if (!QFile::copy(kwin, programa))
                return QStringLiteral("cannot copy kwin_wayland");
            argumentos = {QStringLiteral("--virtual"),
                          QStringLiteral("--socket"),
                          socket_,
                          QStringLiteral("--width"),
                          QStringLiteral("1024"),
                          QStringLiteral("--height"),
                          QStringLiteral("768"),
                          QStringLiteral("--no-lockscreen"),
                          QStringLiteral("--no-global-shortcuts"),
                          QStringLiteral("--no-kactivities")};
            // The test's fake input and screenshots need the interfaces that kwin keeps for trusted
            // programs.
            e.insert(QStringLiteral("KWIN_WAYLAND_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
            e.insert(QStringLiteral("KWIN_SCREENSHOT_NO_PERMISSION_CHECKS"), QStringLiteral("1"));
            break;
        }
        case Tipo::Mutter:
            programa = QStandardPaths::findExecutable(QStringLiteral("mutter"));
            if (programa.isEmpty())
                return QStringLiteral("mutter is not installed (Debian package mutter)");
            argumentos = {QStringLiteral("--headless"),
                          QStringLiteral("--wayland"),
                          QStringLiteral("--no-x11"),
                          QStringLiteral("--virtual-monitor"),
                          QStringLiteral("1024x768"),
                          QStringLiteral("--wayland-display"),
                          socket_};
            break;
        case Tipo::Sway: {
            programa = QStandardPaths::findExecutable(QStringLiteral("sway"));
            if (programa.isEmpty())
                return QStringLiteral("sway is not installed (Debian package sway)");
            const QString config = entorno_.Raiz() + QStringLiteral("/sway.conf");
            QFile archivo(config);
            archivo.open(QIODevice::WriteOnly);
            archivo.write("output HEADLESS-1 resolution 1024x768\n");
            archivo.close();
            argumentos = {QStringLiteral("-c"), config};
            e.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
            e.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
            e.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
            if (::geteuid() == 0) {
                // sway refuses to run as root: it runs as nobody, in a runtime folder of nobody's that
                // the test (root) still reaches; clients name its socket by its full path.
                const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
                if (setpriv.isEmpty())
                    return QStringLiteral(
                        "sway needs a user other than root: setpriv (util-linux) is missing");
                runtimeSway_ = QStringLiteral("/tmp/abisora-sway-%1").arg(::getpid());
                QDir().mkpath(runtimeSway_);
                [[maybe_unused]] const int r =
                    ::chown(QFile::encodeName(runtimeSway_).constData(), 65534, 65534);
                ::chmod(QFile::encodeName(runtimeSway_).constData(), 0700);
                ::chmod(QFile::encodeName(config).constData(), 0644);
                ::chmod(QFile::encodeName(entorno_.Raiz()).constData(), 0755);
                runtime = runtimeSway_;
                e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
                e.insert(QStringLiteral("HOME"), runtime);
                argumentos.prepend(programa);
                argumentos = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                         QStringLiteral("--clear-groups"), QStringLiteral("--")} +
                             argumentos;
                programa = setpriv;
            }
            break;
        }
        }
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        proceso_.setProcessEnvironment(e);
        proceso_.setProcessChannelMode(QProcess::MergedChannels);
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        inicio_ = qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
        proceso_.start(programa, argumentos);
        if (!proceso_.waitForStarted(10000))
            return programa + QStringLiteral(" did not start");
        QString ruta = runtime + QLatin1Char('/') + socket_;
        if (tipo_ == Tipo::Sway) {
            // sway picks its own socket name: the first wayland-N in its runtime folder.
            const bool hay = Esperar([&] {
                const QStringList s = QDir(runtime).entryList({QStringLiteral("wayland-*")}, QDir::System);
                for (const QString& nombre : s)
                    if (!nombre.endsWith(QLatin1String(".lock")))
                        ruta = runtime + QLatin1Char('/') + nombre;
                return !ruta.endsWith(socket_) || !Vivo();
            });
            if (!hay)
                return QStringLiteral("sway made no socket");
            socket_ = ruta; // a full path: clients reach it from any runtime folder
        }
        if (!Esperar([&] { return QFile::exists(ruta) || !Vivo(); }, 30000) || !Vivo())
            return programa + QStringLiteral(" did not start: ") + Salida().right(2000);
        if (tipo_ == Tipo::Sway)
            return ConectarTeclado();
        return {};
    }

    // Headless sway has no input device, and its seat offers a keyboard only while a virtual one exists:
    // each key that the test types makes a virtual keyboard of its own, and every client hears of the
    // seat's keyboard coming and going: it makes and drops its keyboard object each time, and a key can
    // go by before that object exists. A session has a keyboard for its whole life: here a virtual one
    // that waits (wtype -s).
    QString ConectarTeclado()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("wtype")).isEmpty())
            return QStringLiteral("wtype is not installed (Debian package wtype)");
        teclado_.setProcessEnvironment(Cliente());
        teclado_.start(QStringLiteral("wtype"), {QStringLiteral("-s"), QStringLiteral("3600000")});
        if (!teclado_.waitForStarted(5000))
            return QStringLiteral("wtype did not start");
        return {};
    }

    Tipo tipo_;
    const Entorno& entorno_;
    BusSesion bus_;
    QProcess proceso_;
    QProcess teclado_;
    QString socket_;
    QString runtimeSway_;
    qint64 inicio_ = 0;
};

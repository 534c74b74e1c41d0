// abisora-vigia: started at login on Wayland sessions; shows Abisora after the user's idle time.
//
//   abisora-vigia [-espera-segundos N]
//
// Ends at once, with status 0, where it has nothing to do: outside a Wayland session, where
// xscreensaver owns the wait, while another watcher runs for the same session, or on a desktop that
// offers no idle notification (said once on the error output).

#include "platform/espera.h"
#include "platform/linux/vigia/FuenteInactividad.h"
#include "platform/linux/vigia/Vigia.h"
#include "shared/EsperaInactividad.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler anterior = nullptr;

// The wait given on the command line in seconds, or 0 to take the user's setting.
int Espera_De_Linea(const QStringList& argumentos)
{
    const qsizetype i = argumentos.indexOf(QStringLiteral("-espera-segundos"));
    return i >= 0 && i + 1 < argumentos.size() ? std::max(0, argumentos[i + 1].toInt()) : 0;
}

// One watcher per user and Wayland display.
QString Archivo_Del_Guardia()
{
    QString pantalla = qEnvironmentVariable("WAYLAND_DISPLAY");
    pantalla.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/abisora-vigia-") + pantalla + QStringLiteral(".lock");
}

// Qt's Wayland integration ends the program when the compositor goes (it says so and leaves with
// status 1): for the watcher that is the session's end, a normal one.
void Al_Avisar_Qt(QtMsgType tipo, const QMessageLogContext& contexto, const QString& mensaje)
{
    if (tipo == QtWarningMsg && mensaje.startsWith(QLatin1String("The Wayland connection broke")))
        std::_Exit(0);
    if (anterior)
        anterior(tipo, contexto, mensaje);
}

} // namespace

int main(int argc, char* argv[])
{
    if (!platform::EsperaPropia())
        return 0;
    // Only the Wayland connection serves; without it (no plugin, a refused connection) the program
    // still starts, without a display, and finds no idle interface.
    qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
    anterior = qInstallMessageHandler(Al_Avisar_Qt);
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    QLockFile guardia(Archivo_Del_Guardia());
    guardia.setStaleLockTime(0);
    if (!guardia.tryLock(0))
        return 0;

    std::unique_ptr<FuenteInactividad> fuente = FuenteWayland();
    if (!fuente)
        fuente = FuenteGnome();
    if (!fuente) {
        std::fputs("abisora-vigia: este escritorio no avisa cuándo el usuario está inactivo "
                   "(ni ext-idle-notify-v1, ni org_kde_kwin_idle, ni org.gnome.Mutter.IdleMonitor); "
                   "Abisora no se mostrará solo.\n",
                   stderr);
        return 0;
    }
    const int segundos = Espera_De_Linea(app.arguments());
    Vigia vigia(std::move(fuente), [segundos] {
        using namespace std::chrono;
        return segundos > 0 ? milliseconds(seconds(segundos))
                            : milliseconds(minutes(Cargar_Espera_Minutos()));
    });
    return app.exec();
}

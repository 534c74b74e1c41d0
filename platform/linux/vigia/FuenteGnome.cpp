// Idleness from GNOME: the compositor's idle monitor on the session bus fires a watch when the user has
// been idle for the wait, and a user-active watch when they come back. The monitor counts idle time
// whatever the session holds off, so a watch that fires while the session manager reports an idle
// inhibitor (a video playing, a presentation) is held until that inhibitor goes.

#include "platform/linux/vigia/FuenteInactividad.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace {

const QString kMonitor = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString kRutaMonitor = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");
const QString kSesion = QStringLiteral("org.gnome.SessionManager");
const QString kRutaSesion = QStringLiteral("/org/gnome/SessionManager");
// The session manager's flag for "inhibit the session being marked as idle".
constexpr quint32 kInhibirInactividad = 8;

class Gnome : public FuenteInactividad
{
    Q_OBJECT
public:
    Gnome() : bus_(QDBusConnection::sessionBus()), monitor_(kMonitor, kRutaMonitor, kMonitor, bus_)
    {
        bus_.connect(kMonitor, kRutaMonitor, kMonitor, QStringLiteral("WatchFired"), this,
                     SLOT(AlDispararse(quint32)));
        bus_.connect(kSesion, kRutaSesion, kSesion, QStringLiteral("InhibitorRemoved"), this,
                     SLOT(AlQuitarseInhibidor()));
        // The monitor goes with the compositor; the bus itself says when it closes.
        auto* vigia =
            new QDBusServiceWatcher(kMonitor, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
        connect(vigia, &QDBusServiceWatcher::serviceUnregistered, this, &FuenteInactividad::Perdida);
        bus_.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                     QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                     SIGNAL(Perdida()));
        retenida_.setSingleShot(true);
        connect(&retenida_, &QTimer::timeout, this, &Gnome::AlCumplirseRetenida);
    }

    ~Gnome() override
    {
        Quitar(inactividad_);
        Quitar(actividad_);
    }

    void Vigilar(std::chrono::milliseconds espera) override
    {
        espera_ = espera;
        Quitar(inactividad_);
        const QDBusReply<quint32> id = monitor_.call(
            QStringLiteral("AddIdleWatch"), static_cast<quint64>(std::max<qint64>(1, espera.count())));
        inactividad_ = id.isValid() ? id.value() : 0;
    }

    QString Nombre() const override { return kMonitor; }

private slots:
    void AlDispararse(quint32 id)
    {
        if (id == 0)
            return;
        if (id == inactividad_) {
            EsperarActividad();
            retenidaPorInhibidor_ = Inhibida();
            if (!retenidaPorInhibidor_)
                emit Inactivo();
        } else if (id == actividad_) {
            // A user-active watch fires once and is then gone.
            actividad_ = 0;
            retenidaPorInhibidor_ = false;
            retenida_.stop();
            emit Activo();
        }
    }

    // The idleness held off counts again from the moment the last inhibitor goes.
    void AlQuitarseInhibidor()
    {
        if (retenidaPorInhibidor_ && !Inhibida())
            retenida_.start(espera_);
    }

    void AlCumplirseRetenida()
    {
        if (Inhibida())
            return;
        retenidaPorInhibidor_ = false;
        emit Inactivo();
    }

private:
    void EsperarActividad()
    {
        if (actividad_ != 0)
            return;
        const QDBusReply<quint32> id = monitor_.call(QStringLiteral("AddUserActiveWatch"));
        actividad_ = id.isValid() ? id.value() : 0;
    }

    void Quitar(quint32& id)
    {
        if (id != 0 && bus_.isConnected())
            monitor_.call(QDBus::NoBlock, QStringLiteral("RemoveWatch"), id);
        id = 0;
    }

    // True while the session manager (where one runs) holds idleness off.
    bool Inhibida()
    {
        QDBusMessage pregunta =
            QDBusMessage::createMethodCall(kSesion, kRutaSesion, kSesion, QStringLiteral("IsInhibited"));
        pregunta << kInhibirInactividad;
        const QDBusReply<bool> inhibida = bus_.call(pregunta, QDBus::Block, 2000);
        return inhibida.isValid() && inhibida.value();
    }

    QDBusConnection bus_;
    QDBusInterface monitor_;
    std::chrono::milliseconds espera_{0};
    quint32 inactividad_ = 0;
    quint32 actividad_ = 0;
    bool retenidaPorInhibidor_ = false;
    QTimer retenida_;
};

} // namespace

std::unique_ptr<FuenteInactividad> FuenteGnome()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kMonitor))
        return nullptr;
    return std::make_unique<Gnome>();
}

#include "FuenteGnome.moc"

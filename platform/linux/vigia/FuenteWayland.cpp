// Idleness from the Wayland compositor, on the connection that Qt's own Wayland integration opened.
// The objects made here live on the connection's default queue, which Qt reads and dispatches in this
// thread whenever the compositor sends something: nothing here wakes up on its own.

#include "platform/linux/vigia/FuenteInactividad.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace {

class Wayland : public FuenteInactividad
{
public:
    // The display belongs to Qt's Wayland integration and is never disconnected here.
    explicit Wayland(wl_display* display) : display_(display) {}

    ~Wayland() override
    {
        // Notifications go before the globals they were made from.
        Soltar();
        if (ext_)
            ext_idle_notifier_v1_destroy(ext_);
        if (kde_)
            org_kde_kwin_idle_destroy(kde_);
        if (asiento_)
            wl_seat_destroy(asiento_);
        if (registro_)
            wl_registry_destroy(registro_);
        // Sends the destroy requests now, as this object may go without any later read or write on
        // the connection.
        wl_display_flush(display_);
    }

    // Takes the compositor's interfaces. False when it offers no seat or no idle interface.
    bool Conectar()
    {
        registro_ = wl_display_get_registry(display_);
        wl_registry_add_listener(registro_, &kRegistro, this);
        // The roundtrip returns after the compositor has sent every global, each handled by Global
        // on the way.
        if (wl_display_roundtrip(display_) < 0)
            return false;
        // Both idle requests take a seat, so neither interface serves without one.
        return asiento_ && (ext_ || kde_);
    }

    void Vigilar(std::chrono::milliseconds espera) override
    {
        // A new wait replaces the old notification rather than adding one; 5 minutes asks for
        // 300000 ms, and 0 is raised to 1.
        Soltar();
        const auto ms = static_cast<uint32_t>(std::max<qint64>(1, espera.count()));
        // The KDE timeout is used only when the compositor lacks ext-idle-notify-v1.
        if (ext_) {
            // The notification that respects the compositor's idle inhibitors.
            avisoExt_ = ext_idle_notifier_v1_get_idle_notification(ext_, ms, asiento_);
            ext_idle_notification_v1_add_listener(avisoExt_, &kAvisoExt, this);
        } else {
            avisoKde_ = org_kde_kwin_idle_get_idle_timeout(kde_, asiento_, ms);
            org_kde_kwin_idle_timeout_add_listener(avisoKde_, &kAvisoKde, this);
        }
        // Nothing else here sends, so the request is pushed to the compositor now.
        wl_display_flush(display_);
    }

    QString Nombre() const override
    {
        return ext_ ? QStringLiteral("ext-idle-notify-v1") : QStringLiteral("org_kde_kwin_idle");
    }

private:
    void Soltar()
    {
        if (avisoExt_)
            ext_idle_notification_v1_destroy(avisoExt_);
        // The KDE timeout is given up with its release request, the ext notification with destroy.
        if (avisoKde_)
            org_kde_kwin_idle_timeout_release(avisoKde_);
        avisoExt_ = nullptr;
        avisoKde_ = nullptr;
    }

    static void Global(void* datos, wl_registry* registro, uint32_t nombre, const char* interfaz,
                       uint32_t version)
    {
        auto* yo = static_cast<Wayland*>(datos);
        // Only the first global of each interface is bound.
        if (!yo->asiento_ && std::strcmp(interfaz, wl_seat_interface.name) == 0)
            yo->asiento_ = static_cast<wl_seat*>(wl_registry_bind(registro, nombre, &wl_seat_interface, 1));
        else if (!yo->ext_ && std::strcmp(interfaz, ext_idle_notifier_v1_interface.name) == 0)
            yo->ext_ = static_cast<ext_idle_notifier_v1*>(
                wl_registry_bind(registro, nombre, &ext_idle_notifier_v1_interface, 1));
        else if (!yo->kde_ && std::strcmp(interfaz, org_kde_kwin_idle_interface.name) == 0)
            yo->kde_ = static_cast<org_kde_kwin_idle*>(
                wl_registry_bind(registro, nombre, &org_kde_kwin_idle_interface, std::min(version, 1u)));
    }
    // A global that goes later is ignored; its bound object stays until destruction.
    static void GlobalQuitado(void*, wl_registry*, uint32_t) {}

    // One callback per notification type; datos is the object passed to add_listener.
    template <typename Aviso> static void AlInactivo(void* datos, Aviso*)
    {
        emit static_cast<Wayland*>(datos)->Inactivo();
    }
    template <typename Aviso> static void AlActivo(void* datos, Aviso*)
    {
        emit static_cast<Wayland*>(datos)->Activo();
    }

    // The listeners live in static storage, so they outlive every proxy that points at them.
    static constexpr wl_registry_listener kRegistro = {Global, GlobalQuitado};
    static constexpr ext_idle_notification_v1_listener kAvisoExt = {AlInactivo<ext_idle_notification_v1>,
                                                                    AlActivo<ext_idle_notification_v1>};
    static constexpr org_kde_kwin_idle_timeout_listener kAvisoKde = {AlInactivo<org_kde_kwin_idle_timeout>,
                                                                     AlActivo<org_kde_kwin_idle_timeout>};

    wl_display* display_;
    wl_registry* registro_ = nullptr;
    wl_seat* asiento_ = nullptr;
    ext_idle_notifier_v1* ext_ = nullptr;
    org_kde_kwin_idle* kde_ = nullptr;
    ext_idle_notification_v1* avisoExt_ = nullptr;
    org_kde_kwin_idle_timeout* avisoKde_ = nullptr;
};

} // namespace

std::unique_ptr<FuenteInactividad> FuenteWayland()
{
    // Other Qt platforms have no wl_display to share.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        return nullptr;
    QPlatformNativeInterface* nativa = QGuiApplication::platformNativeInterface();
    auto* display =
        nativa ? static_cast<wl_display*>(nativa->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return nullptr;
    auto fuente = std::make_unique<Wayland>(display);
    // On failure the unique_ptr destroys the object, letting go of whatever it bound.
    if (!fuente->Conectar())
        return nullptr;
    return fuente;
}

// The wait before the show where Abisora's own watcher owns it: the stored setting and the options
// dialog's control for it, which shows only on such sessions.
#include "common/Entorno.h"
#include "saver/frmSsetup.h"
#include "shared/EsperaInactividad.h"
#include "shared/wSSaver.h"

#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// One case for the stored wait: what the user scope and the machine scope hold under
// EsperaMinutos, and the minutes Cargar_Espera_Minutos must return for them.
struct CasoEspera
{
    const char* nombre;
    const char* usuario; // nullptr: nothing stored
    const char* maquina;
    qint16 minutos;
};

// The table shows the rules: nothing stored, zero or non-numeric text give 10, a user value wins
// over the machine's, "2.5" gives 2, and values outside 1 to 120 are clamped, so "-4" gives 1.
TEST(EsperaMinutos, LoadsTheStoredWaitWithItsDefaultAndLimits)
{
    const CasoEspera casos[] = {
        {"nothing stored", nullptr, nullptr, 10},
        {"a stored wait", "25", nullptr, 25},
        {"the machine's when the user has none", nullptr, "3", 3},
        {"the user's over the machine's", "7", "3", 7},
        {"zero", "0", nullptr, 10},
        {"text without a number", "pronto", nullptr, 10},
        {"a fraction, rounded", "2.5", nullptr, 2},
        {"below one minute", "-4", nullptr, 1},
        {"beyond two hours", "100000", nullptr, 120},
    };
    for (const CasoEspera& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Built anew in each pass of the loop, so each case starts from its own environment.
        Entorno entorno;
        if (caso.usuario)
            Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("EsperaMinutos"),
                            QString::fromLatin1(caso.usuario));
        if (caso.maquina)
            Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("EsperaMinutos"),
                            QString::fromLatin1(caso.maquina));
        EXPECT_EQ(Cargar_Espera_Minutos(), caso.minutos);
    }
}

TEST(EsperaMinutos, TheDialogOffersTheWaitOnlyWhereTheWatcherOwnsIt)
{
    const struct
    {
        const char* nombre;
        const char* wayland; // WAYLAND_DISPLAY, or nullptr for none
        bool ofrece;
    } casos[] = {
        {"an X11 session", nullptr, false},
        {"a Wayland session without xscreensaver", "wayland-9", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Entorno entorno;
        // WAYLAND_DISPLAY belongs to the whole test process, so it is saved here and restored at
        // the end of each pass.
        const QByteArray antes = qgetenv("WAYLAND_DISPLAY");
        if (caso.wayland)
            qputenv("WAYLAND_DISPLAY", caso.wayland);
        else
            qunsetenv("WAYLAND_DISPLAY");
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("EsperaMinutos"),
                        QStringLiteral("15"));
        QPointer<frmSsetup> dialogo = new frmSsetup;
        dialogo->Form_Load();
        auto* espera = dialogo->findChild<QSpinBox*>(QStringLiteral("txtEsperaMinutos"));
        ASSERT_NE(espera, nullptr);
        // isVisibleTo asks about the dialog's own layout, so the dialog never has to be shown on
        // screen.
        EXPECT_EQ(espera->isVisibleTo(dialogo), caso.ofrece);
        if (caso.ofrece) {
            EXPECT_EQ(espera->value(), 15);
            // The whole control lies inside the dialog.
            const QRect lugar(espera->mapTo(dialogo.data(), QPoint()), espera->size());
            EXPECT_TRUE(dialogo->rect().contains(lugar));
            espera->setValue(4);
        }
        // OK stores the wait. Where the control is hidden, the 15 stored above must survive
        // unchanged; where it is offered, the 4 set above replaces it.
        dialogo->cmdOK->click();
        EXPECT_EQ(Cargar_Espera_Minutos(), caso.ofrece ? 4 : 15);
        delete dialogo.data();
        // An empty saved value means the variable was absent before, so it is removed rather than
        // left set to empty.
        qputenv("WAYLAND_DISPLAY", antes);
        if (antes.isEmpty())
            qunsetenv("WAYLAND_DISPLAY");
    }
}

} // namespace

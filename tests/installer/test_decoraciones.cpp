// The installer's window under a real window manager: the decorations it asks for, and what the close
// box does on each screen.
#include "Instalacion.h"

#include "common/ServidorX.h"
#include <QStandardPaths>

namespace {

class Decoraciones : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x.Listo());
        ASSERT_TRUE(x.IniciarOpenbox(entorno));
        instalador = x.Iniciar(ABISORA_BIN_DIR "/Instalador.exe", {}, entorno);
        ventana = x.EsperarVentana("Instalando  Abisora");
        ASSERT_NE(ventana.first, 0u);
        ASSERT_TRUE(x.EsperarGestionada(ventana.first));
    }
    // Asks the window manager to close the window, as its close box does.
    void Cerrar()
    {
        x.Xdotool({"windowactivate", "--sync", QString::number(ventana.first)});
        x.Xdotool({"key", "--clearmodifiers", "alt+F4"});
    }
    bool Termina() { return instalador->waitForFinished(5000); }

    Entorno entorno;
    ServidorX x{{{800, 600}}};
    QProcess* instalador = nullptr;
    std::pair<quint32, QRect> ventana;
};

TEST_F(Decoraciones, AsksForNoCloseMinimiseOrMaximiseAndIsNotMaximisable)
{
    // Motif hints: flags, functions, decorations, ...; the functions are given and are move and resize
    // only (close 0x20, minimise 0x8 and maximise 0x10 are not asked for).
    const QStringList motif = x.Propiedad(ventana.first, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 2);
    EXPECT_TRUE(motif[0].toUInt(nullptr, 16) & 0x1);
    EXPECT_EQ(motif[1].toUInt(nullptr, 16) & (0x20 | 0x10 | 0x8), 0u);
    // The window is of fixed size, so the window manager offers no maximise.
    const QStringList acciones = x.Propiedad(ventana.first, "_NET_WM_ALLOWED_ACTIONS");
    ASSERT_FALSE(acciones.isEmpty());
    for (const QString& accion : acciones)
        EXPECT_FALSE(accion.contains("MAXIMIZE") || accion.contains("RESIZE")) << accion.toStdString();
}

TEST_F(Decoraciones, CloseBoxLeavesFromTheWelcomeAsSalirDoes)
{
    Cerrar();
    EXPECT_TRUE(Termina());
}

TEST_F(Decoraciones, CloseBoxIsIgnoredOnTheOptionsScreen)
{
    // Enter presses the main button, "INSTALAR", which shows the options.
    x.Xdotool({"windowactivate", "--sync", QString::number(ventana.first)});
    const QImage bienvenida = x.Captura();
    x.Xdotool({"key", "Return"});
    ASSERT_TRUE(ServidorX::Esperar([&] { return x.Captura() != bienvenida; }));
    Cerrar();
    EXPECT_FALSE(Termina());
    EXPECT_NE(x.Ventana("Instalando  Abisora").first, 0u);
}

} // namespace

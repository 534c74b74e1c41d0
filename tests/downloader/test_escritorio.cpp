// Halvex.exe on a desktop with a window manager: the decorations its window asks for, the shrunken
// window of a run started by a switch, and leaving while a fetch waits on a server that never answers.
#include "Sitio.h"
#include "common/ServidorX.h"
#include "downloader/BasHalvex.h"
#include "platform/settings.h"
#include "shared/Catalogo.h"
#include "shared/wSSaver.h"

#include <QStandardPaths>

namespace {

class Escritorio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("openbox").isEmpty())
            GTEST_SKIP() << "openbox is not installed";
        ASSERT_TRUE(x.Listo());
        ASSERT_TRUE(x.IniciarOpenbox(prueba.entorno));
        using platform::Ambito;
        platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                              prueba.archivos);
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"), SitioWeb);
        // The first page answers with its headers and then nothing, for as long as the test lasts.
        prueba.EnSitio(Grupo(1) + QStringLiteral("/tesvo1.htm"), HtmlTesvo(QStringLiteral("Uno"), {}));
        prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(1)).toStdString() + "/tesvo1.htm",
                                    Falla::Detenida);
    }

    PruebaDescargador prueba{QString()};
    ServidorX x{{{1024, 768}}};
};

TEST_F(Escritorio, ShrunkenRunWindowAsksForNoButtonsAndLeavesAtOnce)
{
    QProcess* halvex = x.Iniciar(ABISORA_BIN_DIR "/Halvex.exe", {"/c", "/a"}, prueba.entorno);
    const auto ventana = x.EsperarVentana("Bajando todos los tesvos");
    ASSERT_NE(ventana.first, 0u);
    ASSERT_TRUE(x.EsperarGestionada(ventana.first));
    ASSERT_TRUE(ServidorX::Esperar([&] { return !prueba.Pedidos().empty(); }));

    // Motif hints: the functions are given and are move and resize only (no close 0x20, maximise 0x10
    // or minimise 0x8); the window is of fixed size, so the window manager offers no maximise.
    const QStringList motif = x.Propiedad(ventana.first, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 2);
    EXPECT_TRUE(motif[0].toUInt(nullptr, 16) & 0x1);
    EXPECT_EQ(motif[1].toUInt(nullptr, 16) & (0x20 | 0x10 | 0x8), 0u);
    for (const QString& accion : x.Propiedad(ventana.first, "_NET_WM_ALLOWED_ACTIONS"))
        EXPECT_FALSE(accion.contains("MAXIMIZE")) << accion.toStdString();

    // 1440 twips from the outer edge: 96 pixels with the frame the window manager drew.
    const QStringList marco = x.Propiedad(ventana.first, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(marco.size(), 4);
    ASSERT_TRUE(ServidorX::Esperar(
        [&] {
            return x.Ventana("Bajando todos los tesvos").second.height() + marco[2].toInt() +
                       marco[3].toInt() <=
                   96;
        },
        5000));

    // Esc while the fetch waits: the program is gone within a second and records a stopped run.
    x.Xdotool({"windowactivate", "--sync", QString::number(ventana.first)});
    QElapsedTimer reloj;
    reloj.start();
    x.Xdotool({"key", "Escape"});
    ASSERT_TRUE(halvex->waitForFinished(5000));
    EXPECT_LT(reloj.elapsed(), 1000);
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Cant_de_Tesvos_Cacheados), "0");
    EXPECT_FALSE(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_DL_Inutil).isEmpty());
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList{QStringLiteral("Abisora.ini")});
}

} // namespace

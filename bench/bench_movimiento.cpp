// One step of the moving text (compose the frame over the background snapshot and put it on the
// window) in a 1920 x 1080 saver window whose text area is full of lines.
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "saver/modNoFlickScroll.h"
#include "saver/vSSaver.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

namespace {

frmSSaver& Ventana()
{
    static frmSSaver* ventana = [] {
        Modo = 1;
        RectPantalla = {0, 0, 1920, 1080};
        auto* v = new frmSSaver;
        Conectar_Show(*v);
        v->Form_Load();
        v->Timer2->stop();
        v->setGeometry(0, 0, 1920, 1080);
        v->show();
        // A window is painted only once the display has shown it.
        while (!v->windowHandle() || !v->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QStringList lineas;
        for (int i = 0; i < 80; ++i)
            lineas
                << QStringLiteral(
                       "      El pulpo tiene tres corazones y sangre azul; cambia de color en un instante %1")
                       .arg(i);
        Separar_Lineas(lineas.join(QStringLiteral("\r\n")));
        Tomar_Fondo_Texto(*v, AreaTexto);
        return v;
    }();
    return *ventana;
}

// VelocMov 10 at 15 twips per pixel: every step moves the text one pixel, so every frame is new.
void BM_PasoDeMovimiento(benchmark::State& estado)
{
    frmSSaver& v = Ventana();
    MovimientoIniciado = true;
    PosY = 6000;
    for (auto _ : estado) {
        if (PosY < 0)
            PosY = 6000;
        Mover_Texto(v, AreaTexto, 15, 1);
    }
}
BENCHMARK(BM_PasoDeMovimiento)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// VelocMov 1: 2 twips a step, so most steps show the frame already on the window.
void BM_PasoLento(benchmark::State& estado)
{
    frmSSaver& v = Ventana();
    MovimientoIniciado = true;
    PosY = 6000;
    for (auto _ : estado) {
        if (PosY < 0)
            PosY = 6000;
        Mover_Texto(v, AreaTexto, 2, 1);
    }
}
BENCHMARK(BM_PasoLento)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Headless unless a display is asked for (QT_QPA_PLATFORM=xcb: the X server composes the frames,
    // and the figure is what a step costs this program).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir ajustes;
    qputenv("XDG_CONFIG_HOME", ajustes.path().toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", ajustes.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

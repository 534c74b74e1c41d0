#include "downloader/CorridaOculta.h"

#include "downloader/CheckInternetConnectionModule.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

int VistaOculta::msAviso = 30000;
QString VistaOculta::programaAviso;

VistaOculta::VistaOculta()
{
    Fijar_Vista(this);
    // No window has to answer while a fetch travels.
    Atender_Eventos_Durante_Descargas(false);
}

VistaOculta::~VistaOculta()
{
    Atender_Eventos_Durante_Descargas(true);
    if (&Vista() == this)
        Fijar_Vista(nullptr);
}

void VistaOculta::Terminar_Programa()
{
    terminado_ = true;
    // The exit status tells whoever started the run how it went; a run that reached nothing also says
    // why on the standard error, for the one who reads a scheduled task's output.
    const FinCorrida fin = Fin_Ultima_Corrida();
    if (fin != FinCorrida::Bien)
        std::fprintf(stderr, "Halvex: %s\n", qPrintable(Texto_Fin_Corrida(0, fin)));
    QCoreApplication::exit(static_cast<int>(fin));
}

void VistaOculta::Avisar_Tesvo_Sin_Nombre()
{
    QProcess caja;
    caja.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString programa =
        programaAviso.isEmpty() ? QCoreApplication::applicationFilePath() : programaAviso;
    caja.start(programa, {kSwitchAviso, QString::number(msAviso)});
    if (!caja.waitForStarted(10000))
        return;
    // The run waits for the box as it would for a box of its own, handling events meanwhile; a box
    // that outlives its own closing time by far is ended here.
    QEventLoop espera;
    QObject::connect(&caja, &QProcess::finished, &espera, &QEventLoop::quit);
    QTimer::singleShot(msAviso + 10000, &espera, [&caja] { caja.kill(); });
    if (caja.state() != QProcess::NotRunning)
        espera.exec();
    caja.waitForFinished(1000);
}

bool Es_Corrida_Oculta(const QString& lineaComandos)
{
    return lineaComandos.trimmed().left(2).compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0;
}

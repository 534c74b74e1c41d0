#include "platform/linux/vigia/Vigia.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcessEnvironment>

Vigia::Vigia(std::unique_ptr<FuenteInactividad> fuente, std::function<std::chrono::milliseconds()> espera)
    : fuente_(std::move(fuente)), espera_(std::move(espera))
{
    connect(fuente_.get(), &FuenteInactividad::Inactivo, this, &Vigia::Mostrar);
    connect(fuente_.get(), &FuenteInactividad::Activo, this, &Vigia::Reanudar);
    connect(fuente_.get(), &FuenteInactividad::Perdida, qApp, [] { QCoreApplication::exit(0); });
    esperaVigente_ = espera_();
    fuente_->Vigilar(esperaVigente_);
}

QString Vigia::ProgramaShow()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Abisora.scr");
}

// One show at a time: idleness that comes again while a show runs (the compositor may report it when
// the show's window takes the screen) starts nothing.
void Vigia::Mostrar()
{
    if (show_ && show_->state() != QProcess::NotRunning)
        return;
    auto* show = new QProcess(this);
    show->setProgram(ProgramaShow());
    show->setArguments({QStringLiteral("/s")});
    show->setWorkingDirectory(QCoreApplication::applicationDirPath());
    // The show goes on the compositor that reported the idleness, not on an X server beside it, when
    // Qt's Wayland plugin serves this program too.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    else
        entorno.remove(QStringLiteral("QT_QPA_PLATFORM"));
    show->setProcessEnvironment(entorno);
    show->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(show, &QProcess::finished, show, &QObject::deleteLater);
    connect(show, &QProcess::errorOccurred, show, [show](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            show->deleteLater();
    });
    show_ = show;
    show->start();
}

void Vigia::Reanudar()
{
    const std::chrono::milliseconds espera = espera_();
    if (espera == esperaVigente_)
        return;
    esperaVigente_ = espera;
    fuente_->Vigilar(espera);
}

/*
 * Starts an Xvfb with one screen of the given size, learns its display number through a pipe, and
 * stops it in the destructor. Entorno gives a child environment pointed at that display. When Xvfb
 * is missing or fails to start, the display stays empty.
 */
#include "common/ServidorX.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

ServidorX::ServidorX(int ancho, int alto)
{
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (programa.isEmpty())
        return;
    // Xvfb picks a free display itself and writes its number to the descriptor given with -displayfd.
    int tubo[2];
    if (pipe(tubo) != 0)
        return;
    xvfb_.setChildProcessModifier([tubo] { close(tubo[0]); });
    xvfb_.setProgram(programa);
    xvfb_.setArguments({QStringLiteral("-displayfd"), QString::number(tubo[1]), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(ancho).arg(alto),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    xvfb_.start();
    // With the parent's write end closed, the read below ends at end of file if Xvfb exits without
    // writing a number.
    close(tubo[1]);
    QByteArray numero;
    char c;
    while (read(tubo[0], &c, 1) == 1 && c != '\n')
        numero += c;
    close(tubo[0]);
    if (!numero.isEmpty() && xvfb_.state() != QProcess::NotRunning)
        pantalla_ = QLatin1Char(':') + QString::fromLatin1(numero);
}

ServidorX::~ServidorX()
{
    if (xvfb_.state() != QProcess::NotRunning) {
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(3000))
            xvfb_.kill();
        xvfb_.waitForFinished(1000);
    }
}

QProcessEnvironment ServidorX::Entorno(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), pantalla_);
    // Removing these leaves DISPLAY to decide where the child's Qt connects.
    base.remove(QStringLiteral("QT_QPA_PLATFORM"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

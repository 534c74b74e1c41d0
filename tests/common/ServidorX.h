#pragma once
// End-to-end support: a private X server (Xvfb) with one or more screens, the real Abisora.scr started
// on it, screenshots, and real input sent with xdotool.

#include "common/Entorno.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

class ServidorX
{
public:
    // One screen per size; the root windows are white, so that whatever is drawn shows.
    explicit ServidorX(const QList<QSize>& pantallas)
    {
        // A display number drawn from a wide range rather than the first free one: an X server that is
        // shutting down removes its socket after its lock, so a new server that took the same number at
        // once could lose its socket.
        for (int intento = 0; intento < 10 && display_.isEmpty(); ++intento) {
            const int numero = QRandomGenerator::global()->bounded(200, 30000);
            QStringList argumentos{QStringLiteral(":%1").arg(numero), QStringLiteral("-nolisten"),
                                   QStringLiteral("tcp"), QStringLiteral("-wr"), QStringLiteral("-noreset")};
            for (int i = 0; i < pantallas.size(); ++i)
                argumentos << QStringLiteral("-screen") << QString::number(i)
                           << QStringLiteral("%1x%2x24").arg(pantallas[i].width()).arg(pantallas[i].height());
            xvfb_.start(QStringLiteral("Xvfb"), argumentos);
            xvfb_.waitForStarted(5000);
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(numero);
            const bool listo = Esperar(
                [&] { return QFile::exists(socket) || xvfb_.state() == QProcess::NotRunning; }, 15000);
            if (listo && xvfb_.state() == QProcess::Running) {
                QThread::msleep(100);
                display_ = QStringLiteral(":%1").arg(numero);
            } else {
                xvfb_.kill();
                xvfb_.waitForFinished(3000);
            }
        }
    }

    ~ServidorX()
    {
        for (QProcess* p : procesos_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
        xvfb_.terminate();
        if (!xvfb_.waitForFinished(3000))
            xvfb_.kill();
    }

    bool Listo() const { return !display_.isEmpty(); }
    QString Display(int pantalla = 0) const
    {
        return display_ + QStringLiteral(".") + QString::number(pantalla);
    }

    // Starts a program on screen 0 of this server with the test's private folders.
    QProcess* Iniciar(const QString& programa, const QStringList& argumentos, const Entorno& entorno,
                      const std::map<QString, QString>& mas = {})
    {
        auto* p = new QProcess;
        QProcessEnvironment variables = entorno.Proceso();
        variables.insert(QStringLiteral("DISPLAY"), Display());
        variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const auto& [nombre, valor] : mas)
            variables.insert(nombre, valor);
        p->setProcessEnvironment(variables);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(programa, argumentos);
        p->waitForStarted(5000);
        procesos_.append(p);
        return p;
    }

    QProcess* Abisora(const QStringList& argumentos, const Entorno& entorno,
                      const std::map<QString, QString>& mas = {})
    {
        return Iniciar(QStringLiteral(ABISORA_BIN_DIR "/Abisora.scr"), argumentos, entorno, mas);
    }

    // A command that talks to this server, its output, or nothing when it failed.
    QByteArray Ejecutar(const QString& programa, const QStringList& argumentos, int pantalla = 0) const
    {
        QProcess p;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("DISPLAY"), Display(pantalla));
        p.setProcessEnvironment(variables);
        p.start(programa, argumentos);
        if (!p.waitForFinished(15000) || p.exitCode() != 0)
            return {};
        return p.readAllStandardOutput();
    }

    QImage Captura(int pantalla = 0) const
    {
        return QImage::fromData(
            Ejecutar(QStringLiteral("import"),
                     {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}, pantalla));
    }

    void Xdotool(const QStringList& argumentos) const { Ejecutar(QStringLiteral("xdotool"), argumentos); }

    // The number and the place on the screen of the first window whose name is `nombre`.
    std::pair<quint32, QRect> Ventana(const QString& nombre) const
    {
        const QString info =
            QString::fromLocal8Bit(Ejecutar(QStringLiteral("xwininfo"), {QStringLiteral("-name"), nombre}));
        auto valor = [&](const char* campo) {
            const QRegularExpressionMatch m =
                QRegularExpression(QLatin1String(campo) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        const QRegularExpressionMatch id =
            QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(info);
        if (!id.hasMatch())
            return {0, {}};
        return {id.captured(1).mid(2).toUInt(nullptr, 16),
                QRect(valor("Absolute upper-left X"), valor("Absolute upper-left Y"), valor("Width"),
                      valor("Height"))};
    }

    std::pair<quint32, QRect> EsperarVentana(const QString& nombre) const
    {
        std::pair<quint32, QRect> v;
        Esperar([&] { return (v = Ventana(nombre)).first != 0; });
        return v;
    }

    // Starts openbox on this server and waits until it manages windows. Openbox announces itself on the
    // root window before its start-up is over, and a window mapped in that moment can be left
    // unmanaged, so the wait goes on for a second after the announcement.
    bool IniciarOpenbox(const Entorno& entorno)
    {
        Iniciar(QStringLiteral("openbox"), {}, entorno);
        const bool anunciado = Esperar([&] {
            return !Ejecutar(QStringLiteral("xprop"),
                             {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                        .contains("not found");
        });
        QThread::msleep(1000);
        return anunciado;
    }

    // The words of a window property as xprop prints them ("NAME(TYPE) = a, b, c"); none while the
    // property is not set.
    QStringList Propiedad(quint32 ventana, const char* nombre) const
    {
        const QString texto = QString::fromLocal8Bit(
            Ejecutar(QStringLiteral("xprop"),
                     {QStringLiteral("-id"), QString::number(ventana), QLatin1String(nombre)}));
        if (!texto.contains(QLatin1Char('=')))
            return {};
        return texto.section(QLatin1Char('='), 1)
            .split(QLatin1Char(','), Qt::SkipEmptyParts)
            .replaceInStrings(QRegularExpression(QStringLiteral("\\s")), QString());
    }

    // Waits until a window manager has taken the window in: it then lists the actions it allows on it.
    // Until then its decorations, frame and close box are not there to test.
    bool EsperarGestionada(quint32 ventana) const
    {
        return Esperar([&] { return !Propiedad(ventana, "_NET_WM_ALLOWED_ACTIONS").isEmpty(); });
    }

    // Polls a condition for up to `ms`; true when it came true.
    static bool Esperar(const std::function<bool()>& condicion, int ms = 10000)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < ms) {
            if (condicion())
                return true;
            QThread::msleep(100);
        }
        return condicion();
    }

private:
    QProcess xvfb_;
    QString display_;
    QList<QProcess*> procesos_;
};

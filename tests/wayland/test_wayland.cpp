// The watcher of Wayland sessions (abisora-vigia) and the show it starts, on real headless
// compositors: the show appears after the wait and not before, an idle inhibitor holds it off, input
// ends it within 100 ms, a second watcher and a desktop without an idle interface end at once, and the
// watcher ends with its compositor.
#include "wayland/Compositor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <ctime>
#include <optional>
#include <ostream>

namespace {

qint64 Microsegundos()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The show started by the watcher `padre`: the pid of its child Abisora.scr, 0 when none runs.
qint64 Show(qint64 padre)
{
    const QStringList procesos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : procesos) {
        if (p.toLongLong() == 0)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray linea = stat.readAll();
        const qsizetype cierre = linea.lastIndexOf(')');
        const QList<QByteArray> campos = linea.mid(cierre + 2).split(' ');
        // A show that has ended but is not yet collected by the watcher counts as ended.
        if (linea.contains("(Abisora.scr)") && campos.value(0) != "Z" &&
            campos.value(1).toLongLong() == padre)
            return p.toLongLong();
    }
    return 0;
}

// libwayland's trace of a client's messages (WAYLAND_DEBUG=client) stamps each line with the real-time
// clock in microseconds, kept to 32 bits and printed as milliseconds ("[1635977.312]
// wl_keyboard@3.key(...)"). The times of the input cases are taken in that clock, so that the trace of the
// show and the moment the test sent an event compare directly; differences are taken modulo 2^32.
quint32 RelojDeTraza()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<quint32>(quint64(t.tv_sec) * 1000000 + quint64(t.tv_nsec) / 1000);
}

qint64 Entre(quint32 desde, quint32 hasta)
{
    return static_cast<qint32>(hasta - desde);
}

// The stamp of the first line of the trace in `archivo`, at or after `desde`, whose message matches
// `mensaje` (object numbers are written "@N", or "#N" by newer libwayland).
std::optional<quint32> EnTraza(const QString& archivo, quint32 desde, const QString& mensaje)
{
    static const QRegularExpression sello(QStringLiteral(R"(^\[\s*(\d+)\.(\d{3})\]\s*(.*)$)"));
    const QRegularExpression patron(mensaje);
    QFile traza(archivo);
    if (!traza.open(QIODevice::ReadOnly))
        return std::nullopt;
    while (!traza.atEnd()) {
        const QRegularExpressionMatch m = sello.match(QString::fromUtf8(traza.readLine()));
        if (!m.hasMatch())
            continue;
        const auto t = static_cast<quint32>(m.captured(1).toULongLong() * 1000 + m.captured(2).toUInt());
        if (Entre(desde, t) >= 0 && patron.match(m.captured(3)).hasMatch())
            return t;
    }
    return std::nullopt;
}

// What a process has cost so far: its CPU time in clock ticks (all threads), and the times its threads
// were switched out, each one a wake-up or the end of one.
struct Gasto
{
    qint64 ticks = 0;
    qint64 cambios = 0;
};

Gasto GastoDe(qint64 pid)
{
    Gasto gasto;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray linea = stat.readAll();
        const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
        gasto.ticks = campos.value(11).toLongLong() + campos.value(12).toLongLong(); // utime + stime
    }
    const QString tareas = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tarea : QDir(tareas).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile estado(tareas + QLatin1Char('/') + tarea + QStringLiteral("/status"));
        if (!estado.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& linea : estado.readAll().split('\n'))
            if (linea.startsWith("voluntary_ctxt_switches:") ||
                linea.startsWith("nonvoluntary_ctxt_switches:"))
                gasto.cambios += linea.mid(linea.indexOf(':') + 1).trimmed().toLongLong();
    }
    return gasto;
}

bool Vive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray linea = stat.readAll();
    return linea.mid(linea.lastIndexOf(')') + 2, 1) != "Z";
}

std::string Nombre(const ::testing::TestParamInfo<Compositor::Tipo>& info)
{
    switch (info.param) {
    case Compositor::Tipo::Kwin:
        return "Kwin";
    case Compositor::Tipo::Mutter:
        return "Mutter";
    case Compositor::Tipo::Sway:
        return "Sway";
    }
    return "?";
}

// The bubbles background of the show: pale blue.
bool EsFondoDeBurbujas(QRgb p)
{
    return qBlue(p) >= qRed(p) + 12 && qRed(p) > 120;
}

double Proporcion(const QImage& imagen, const QRect& zona, bool (*cumple)(QRgb))
{
    int si = 0, total = 0;
    for (int y = zona.top(); y <= zona.bottom(); y += 3)
        for (int x = zona.left(); x <= zona.right(); x += 3, ++total)
            si += cumple(imagen.pixel(x, y)) ? 1 : 0;
    return total ? double(si) / total : 0;
}

class PruebaWayland : public ::testing::TestWithParam<Compositor::Tipo>
{
protected:
    // What the compositor shows, through its own screenshot interface: kwin's ScreenShot2 on the
    // session bus, grim (wlr-screencopy) on sway. Null where there is none (mutter alone has no
    // screenshot interface: GNOME's lives in gnome-shell).
    QImage Captura()
    {
        if (GetParam() == Compositor::Tipo::Sway) {
            const QString archivo = entorno_.Raiz() + QStringLiteral("/captura.png");
            QProcess grim;
            grim.setProcessEnvironment(compositor_->Cliente());
            grim.start(QStringLiteral("grim"), {archivo});
            if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
                return {};
            return QImage(archivo);
        }
        if (GetParam() != Compositor::Tipo::Kwin)
            return {};
        int tubo[2];
        if (::pipe2(tubo, O_CLOEXEC) != 0)
            return {};
        QDBusConnection bus = QDBusConnection::connectToBus(compositor_->Bus(),
                                                            QStringLiteral("captura ") + compositor_->Bus());
        // The call's message holds a copy of the pipe's writing end: it goes before the reading starts,
        // so that the end of kwin's writing is the end of the data.
        const QDBusMessage respuesta = [&] {
            QDBusMessage m = QDBusMessage::createMethodCall(
                QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureActiveScreen"));
            m << QVariantMap{} << QVariant::fromValue(QDBusUnixFileDescriptor(tubo[1]));
            return bus.call(m, QDBus::Block, 10000);
        }();
        ::close(tubo[1]);
        QByteArray datos;
        char bloque[65536];
        for (ssize_t n; (n = ::read(tubo[0], bloque, sizeof bloque)) > 0;)
            datos.append(bloque, n);
        ::close(tubo[0]);
        if (respuesta.type() != QDBusMessage::ReplyMessage || respuesta.arguments().isEmpty())
            return {};
        const QVariantMap r = qdbus_cast<QVariantMap>(respuesta.arguments().first());
        const int ancho = r.value(QStringLiteral("width")).toInt();
        const int alto = r.value(QStringLiteral("height")).toInt();
        const int paso = r.value(QStringLiteral("stride")).toInt();
        const auto formato = static_cast<QImage::Format>(r.value(QStringLiteral("format")).toInt());
        if (ancho <= 0 || alto <= 0 || datos.size() < qsizetype(paso) * alto)
            return {};
        return QImage(reinterpret_cast<const uchar*>(datos.constData()), ancho, alto, paso, formato)
            .convertToFormat(QImage::Format_RGB32);
    }

    void SetUp() override
    {
        QString razon;
        compositor_ = Compositor::Iniciar(GetParam(), entorno_, razon);
        if (!compositor_)
            GTEST_SKIP() << razon.toStdString();
    }
    void TearDown() override
    {
        for (QProcess* p : procesos_) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
        compositor_.reset();
    }

    // `errores`, when given, is the file that receives the program's error output.
    QProcess* Iniciar(const QString& programa, const QStringList& argumentos,
                      std::optional<QProcessEnvironment> entorno = std::nullopt, const QString& errores = {})
    {
        auto* p = new QProcess;
        procesos_ << p;
        p->setProcessEnvironment(entorno ? *entorno : compositor_->Cliente());
        if (!errores.isEmpty())
            p->setStandardErrorFile(errores);
        p->start(programa, argumentos);
        p->waitForStarted(5000);
        return p;
    }
    QProcess* Vigia(int segundos, std::optional<QProcessEnvironment> entorno = std::nullopt,
                    const QString& errores = {})
    {
        return Iniciar(QStringLiteral(ABISORA_BIN_DIR "/abisora-vigia"),
                       {QStringLiteral("-espera-segundos"), QString::number(segundos)}, entorno, errores);
    }
    // The environment of a client whose Wayland messages are traced on its error output.
    QProcessEnvironment Trazado() const
    {
        QProcessEnvironment e = compositor_->Cliente();
        e.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        return e;
    }
    // The test's own Wayland client (cliente_wayland.cpp).
    QProcess* Cliente() { return Iniciar(QStringLiteral(CLIENTE_WAYLAND), {}); }
    static QByteArray Pedir(QProcess* cliente, const QByteArray& orden)
    {
        cliente->write(orden + '\n');
        cliente->waitForBytesWritten(2000);
        if (!cliente->canReadLine())
            Esperar([&] { return cliente->waitForReadyRead(50) && cliente->canReadLine(); }, 10000);
        return cliente->readLine().trimmed();
    }

    // Sends one input event; the time it went out to the compositor, in the clock of the trace.
    quint32 Entrada(QProcess*& cliente, const QByteArray& orden)
    {
        if (GetParam() == Compositor::Tipo::Mutter)
            return EntradaMutter(orden);
        if (GetParam() == Compositor::Tipo::Sway) {
            // sway offers no fake input to clients; wtype types through a virtual keyboard, after starting
            // and handing sway a keymap of its own: the key's time is read from wtype's trace.
            const QString traza = entorno_.Raiz() + QStringLiteral("/wtype.traza");
            const quint32 antes = RelojDeTraza();
            QProcess* wtype = Iniciar(QStringLiteral("wtype"), {QStringLiteral("a")}, Trazado(), traza);
            wtype->waitForFinished(5000);
            const std::optional<quint32> tecla = EnTraza(
                traza, antes, QStringLiteral(R"(-> zwp_virtual_keyboard_v1[@#]\d+\.key\(\d+, \d+, 1\))"));
            EXPECT_TRUE(tecla) << "wtype sent no key";
            return tecla.value_or(antes);
        }
        if (!cliente)
            cliente = Cliente();
        return Pedir(cliente, orden).toUInt();
    }

    // GNOME's remote-desktop interface: a session started once, then pointer and key events.
    quint32 EntradaMutter(const QByteArray& orden)
    {
        // Qt keeps a named connection for the program's life: one name per bus, as each case has its own.
        QDBusConnection bus =
            QDBusConnection::connectToBus(compositor_->Bus(), QStringLiteral("prueba ") + compositor_->Bus());
        const QString servicio = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
        if (sesionMutter_.isEmpty()) {
            // The interface comes a moment after the compositor's socket.
            QDBusReply<QDBusObjectPath> sesion;
            Esperar(
                [&] {
                    sesion = bus.call(QDBusMessage::createMethodCall(
                        servicio, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), servicio,
                        QStringLiteral("CreateSession")));
                    return sesion.isValid();
                },
                10000);
            EXPECT_TRUE(sesion.isValid()) << sesion.error().message().toStdString();
            sesionMutter_ = sesion.value().path();
            bus.call(QDBusMessage::createMethodCall(
                servicio, sesionMutter_, servicio + QStringLiteral(".Session"), QStringLiteral("Start")));
        }
        const QList<QByteArray> partes = orden.split(' ');
        QDBusMessage m;
        if (partes[0] == "mover") {
            m = QDBusMessage::createMethodCall(servicio, sesionMutter_, servicio + QStringLiteral(".Session"),
                                               QStringLiteral("NotifyPointerMotionRelative"));
            m << partes[1].toDouble() << partes[2].toDouble();
        } else {
            m = QDBusMessage::createMethodCall(servicio, sesionMutter_, servicio + QStringLiteral(".Session"),
                                               QStringLiteral("NotifyKeyboardKeycode"));
            m << partes[1].toUInt() << true;
        }
        const quint32 antes = RelojDeTraza();
        const QDBusMessage respuesta = bus.call(m);
        EXPECT_NE(respuesta.type(), QDBusMessage::ErrorMessage) << respuesta.errorMessage().toStdString();
        if (partes[0] == "tecla") {
            QDBusMessage suelta =
                QDBusMessage::createMethodCall(servicio, sesionMutter_, servicio + QStringLiteral(".Session"),
                                               QStringLiteral("NotifyKeyboardKeycode"));
            suelta << partes[1].toUInt() << false;
            bus.call(suelta);
        }
        return antes;
    }

    Entorno entorno_;
    std::unique_ptr<Compositor> compositor_;
    QList<QProcess*> procesos_;
    QString sesionMutter_;
};

TEST_P(PruebaWayland, TheShowStartsAfterTheWaitAndNotBefore)
{
    QProcess* vigia = Vigia(4);
    // Idle time counts from the last input; none came since the compositor started (GNOME's monitor
    // counts from there, the protocols from the watcher's request, later).
    const qint64 inicio = compositor_->Inicio();
    qint64 show = 0;
    ASSERT_TRUE(Esperar(
        [&] { return (show = Show(vigia->processId())) != 0 || vigia->state() != QProcess::Running; }, 20000))
        << "no show; watcher says: " << vigia->readAllStandardError().toStdString();
    ASSERT_NE(show, 0) << "the watcher ended: " << vigia->readAllStandardError().toStdString();
    EXPECT_GE(Microsegundos() - inicio, 3500000) << "the show came before the wait was over";
    QFile linea(QStringLiteral("/proc/%1/cmdline").arg(show));
    linea.open(QIODevice::ReadOnly);
    EXPECT_EQ(linea.readAll().split('\0').value(1), "/s");

    // The show covers the whole output: its bubbles fill the text area, and its corners are its own.
    QImage captura;
    Esperar([&] {
        captura = Captura();
        return captura.isNull() || Proporcion(captura, QRect(400, 200, 500, 400), EsFondoDeBurbujas) > 0.6;
    });
    if (captura.isNull()) {
        std::cout << "[ aviso  ] no screenshot on this compositor\n";
        return;
    }
    EXPECT_EQ(captura.size(), QSize(1024, 768));
    EXPECT_GT(Proporcion(captura, QRect(400, 200, 500, 400), EsFondoDeBurbujas), 0.6);
    const QString carpeta = QStringLiteral(ABISORA_BIN_DIR "/../capturas");
    QDir().mkpath(carpeta);
    captura.save(
        carpeta +
        QStringLiteral("/wayland-%1.png").arg(QString::fromStdString(Nombre({GetParam(), 0})).toLower()));
}

TEST_P(PruebaWayland, AnIdleInhibitorHoldsTheShowOffUntilItGoes)
{
    if (GetParam() == Compositor::Tipo::Mutter)
        GTEST_SKIP() << "GNOME's idle inhibitors live in its session manager (gnome-session), which "
                        "this headless session does not run";
    QProcess* cliente = Cliente();
    ASSERT_EQ(Pedir(cliente, "inhibir"), "inhibiendo");
    QProcess* vigia = Vigia(2);
    EXPECT_FALSE(Esperar([&] { return Show(vigia->processId()) != 0; }, 6000))
        << "the show ignored the inhibitor";
    cliente->closeWriteChannel(); // the client ends, and its inhibitor with it
    EXPECT_TRUE(Esperar([&] { return Show(vigia->processId()) != 0; }, 15000))
        << "no show after the inhibitor went";
}

struct CasoEntrada
{
    const char* nombre;
    QByteArray orden;
    const char* evento;     // the event of the show's trace that carries the input
    bool antesUnMovimiento; // the first movement only records the pointer's place
};

// The show ends for the user when its window leaves the screen: the show withdraws it (xdg_toplevel
// destroyed) as soon as the input reaches it, and the compositor then draws what lies below. The time
// from the event sent to that request is measured on the show's own Wayland trace, in two parts: the
// compositor's delivery (sent to received) and the show's handling (received to withdrawn). The
// process ends later, once the sound device has closed and the settings are written.
TEST_P(PruebaWayland, InputEndsTheShowWithin100Milliseconds)
{
    const CasoEntrada casos[] = {
        {"a pointer movement after the first", "mover 7 5", R"(wl_pointer[@#]\d+\.motion\()", true},
        {"the A key", "tecla 30", R"(wl_keyboard[@#]\d+\.key\(\d+, \d+, \d+, 1\))", false},
    };
    const QString traza = entorno_.Raiz() + QStringLiteral("/vigia.traza");
    QProcess* cliente = nullptr;
    QProcess* vigia = Vigia(2, Trazado(), traza);
    for (const CasoEntrada& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        if (GetParam() == Compositor::Tipo::Sway && caso.antesUnMovimiento)
            continue; // no pointer to move on sway without a device
        qint64 show = 0;
        ASSERT_TRUE(Esperar([&] { return (show = Show(vigia->processId())) != 0; }, 20000));
        // The window takes the screen a moment after the program starts.
        QThread::msleep(2500);
        ASSERT_TRUE(Vive(show));
        if (caso.antesUnMovimiento) {
            Entrada(cliente, caso.orden);
            QThread::msleep(700);
            EXPECT_TRUE(Vive(show)) << "the first movement ended the show";
        }
        quint32 enviada = 0;
        for (int intento = 0; intento < 6 && Vive(show); ++intento) {
            enviada = Entrada(cliente, caso.orden);
            Esperar([&] { return !Vive(show); }, 1000);
        }
        const quint32 fin = RelojDeTraza();
        ASSERT_FALSE(Vive(show)) << "the show did not end";
        const std::optional<quint32> recibida = EnTraza(traza, enviada, QString::fromLatin1(caso.evento));
        ASSERT_TRUE(recibida) << "the show's trace holds no such event";
        const std::optional<quint32> retirada =
            EnTraza(traza, *recibida, QStringLiteral(R"(-> xdg_toplevel[@#]\d+\.destroy\(\))"));
        ASSERT_TRUE(retirada) << "the show never withdrew its window";
        EXPECT_LT(Entre(enviada, *retirada), 100000)
            << "the show left the screen " << Entre(enviada, *retirada) / 1000 << " ms after the input";
        std::cout << "[ medida ] " << Nombre({GetParam(), 0}) << ", " << caso.nombre << ": delivered in "
                  << Entre(enviada, *recibida) / 1000.0 << " ms, window withdrawn "
                  << Entre(*recibida, *retirada) / 1000.0 << " ms later; process ended "
                  << Entre(enviada, fin) / 1000.0 << " ms after the input\n";
    }
}

// The watcher waits on the compositor's (or the bus's) messages and nothing else: while the user works
// (an input event each second) and while the user is away but the wait has not run out, it is never
// woken. A watcher that looked every second would be switched in and out at least 20 times here.
// On sway the test's keys come from a new virtual keyboard each, and a change of keyboard hands every
// client the new keymap, as a second keyboard plugged in would: there only the idle part is measured.
TEST_P(PruebaWayland, TheWatcherSleepsWhileTheUserWorksAndWhileIdle)
{
    const bool trabaja = GetParam() != Compositor::Tipo::Sway;
    QProcess* cliente = nullptr;
    // The test's input device comes before the watcher, as a session's devices are there before the
    // watcher starts (a new device changes the seat, which every client hears of).
    if (trabaja)
        Entrada(cliente, "mover 7 5");
    QProcess* vigia = Vigia(600);
    QThread::msleep(2000); // the watcher's start-up left out
    ASSERT_EQ(vigia->state(), QProcess::Running) << vigia->readAllStandardError().toStdString();
    const Gasto antes = GastoDe(vigia->processId());
    for (int segundo = 0; segundo < 10; ++segundo) {
        if (trabaja)
            Entrada(cliente, segundo % 2 ? "mover 7 5" : "mover -7 -5");
        QThread::msleep(1000);
    }
    QThread::msleep(10000);
    const Gasto despues = GastoDe(vigia->processId());
    ASSERT_EQ(vigia->state(), QProcess::Running);
    const qint64 cambios = despues.cambios - antes.cambios;
    const qint64 ticks = despues.ticks - antes.ticks;
    std::cout << "[ medida ] " << Nombre({GetParam(), 0}) << ": in 20 s"
              << (trabaja ? ", 10 input events," : "") << " the watcher was switched in " << cambios
              << " times and used " << ticks << " clock ticks of CPU\n";
    EXPECT_LE(cambios, 4) << "the watcher woke up while nothing concerned it";
    EXPECT_LE(ticks, 1);
}

TEST_P(PruebaWayland, ASecondWatcherForTheSameSessionEndsAtOnce)
{
    QProcess* primero = Vigia(600);
    QThread::msleep(1500);
    ASSERT_EQ(primero->state(), QProcess::Running) << primero->readAllStandardError().toStdString();
    QProcess* segundo = Vigia(600);
    ASSERT_TRUE(segundo->waitForFinished(5000));
    EXPECT_EQ(segundo->exitCode(), 0);
    EXPECT_EQ(primero->state(), QProcess::Running);
}

// When the session ends, its compositor or its bus goes first: the watcher ends cleanly either way. Only
// GNOME's watcher talks on the bus; the protocols' watchers live on their compositor alone.
TEST_P(PruebaWayland, TheWatcherEndsWithItsSession)
{
    struct Caso
    {
        const char* nombre;
        bool bus;
    };
    for (const Caso& caso : {Caso{"the compositor ends", false}, Caso{"the session bus ends", true}}) {
        SCOPED_TRACE(caso.nombre);
        if (caso.bus && GetParam() != Compositor::Tipo::Mutter)
            continue;
        if (!compositor_) {
            QString razon;
            compositor_ = Compositor::Iniciar(GetParam(), entorno_, razon);
            ASSERT_TRUE(compositor_) << razon.toStdString();
        }
        QProcess* vigia = Vigia(600);
        QThread::msleep(1500);
        ASSERT_EQ(vigia->state(), QProcess::Running);
        if (caso.bus)
            compositor_->TerminarBus();
        else
            compositor_->Terminar();
        EXPECT_TRUE(vigia->waitForFinished(10000)) << "the watcher outlived its session";
        EXPECT_EQ(vigia->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vigia->exitCode(), 0) << vigia->readAllStandardError().toStdString();
        compositor_.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Compositores, PruebaWayland,
                         ::testing::Values(Compositor::Tipo::Kwin, Compositor::Tipo::Mutter,
                                           Compositor::Tipo::Sway),
                         Nombre);

// mutter offers no Wayland idle protocol: on a session bus without GNOME's idle monitor the watcher
// has nothing to watch, says so once and ends with status 0.
TEST(VigiaSinInterfaz, ADesktopWithoutIdleNotificationGetsOneMessageAndStatusZero)
{
    Entorno entorno;
    QString razon;
    auto mutter = Compositor::Iniciar(Compositor::Tipo::Mutter, entorno, razon);
    if (!mutter)
        GTEST_SKIP() << razon.toStdString();
    BusSesion otroBus;
    QProcessEnvironment e = mutter->Cliente();
    e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), otroBus.Direccion());
    QProcess vigia;
    vigia.setProcessEnvironment(e);
    vigia.start(QStringLiteral(ABISORA_BIN_DIR "/abisora-vigia"));
    ASSERT_TRUE(vigia.waitForFinished(10000));
    EXPECT_EQ(vigia.exitCode(), 0);
    const QByteArray dicho = vigia.readAllStandardError();
    EXPECT_EQ(dicho.count("abisora-vigia:"), 1) << dicho.toStdString();
    EXPECT_TRUE(dicho.contains("no avisa")) << dicho.toStdString();
}

// Outside a Wayland session, or where xscreensaver owns the wait, the watcher ends at once and quietly.
TEST(VigiaSinInterfaz, OutsideAWaylandSessionTheWatcherEndsAtOnce)
{
    Entorno entorno;
    QProcessEnvironment e = entorno.Proceso();
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QProcess vigia;
    vigia.setProcessEnvironment(e);
    vigia.start(QStringLiteral(ABISORA_BIN_DIR "/abisora-vigia"));
    ASSERT_TRUE(vigia.waitForFinished(5000));
    EXPECT_EQ(vigia.exitCode(), 0);
    EXPECT_TRUE(vigia.readAllStandardError().isEmpty());
}

} // namespace

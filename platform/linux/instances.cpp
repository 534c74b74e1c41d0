#include "platform/instances.h"

#include "platform/system.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

QString tituloActual;
std::unique_ptr<QLocalServer> servidorTitulo;

const QByteArray kPedidoAlFrente = "al-frente\n";

QString CarpetaEjecucion()
{
    QString carpeta = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir())
        carpeta = QDir::tempPath();
    return carpeta;
}

QString Huella(const QString& texto)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(texto.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}

// Each running copy listens on a local socket named after its title: the title is the only key.
QString NombreSocket(const QString& titulo)
{
    return CarpetaEjecucion() + QStringLiteral("/abisora-titulo-") + Huella(titulo);
}

void TraerVentanasAlFrente()
{
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (!ventana->isVisible())
            continue;
        if (ventana->isMinimized())
            ventana->showNormal();
        ventana->raise();
        ventana->activateWindow();
    }
}

bool HayCopiaEscuchando(const QString& nombre)
{
    QLocalSocket socket;
    socket.connectToServer(nombre);
    const bool conectado = socket.waitForConnected(500);
    socket.abort();
    return conectado;
}

} // namespace

void PonerTituloPrograma(const QString& titulo)
{
    tituloActual = titulo;
    servidorTitulo.reset();
    if (!QCoreApplication::instance())
        return;
    const QString nombre = NombreSocket(titulo);
    // A live copy with this title keeps it (listening would take its socket away); a socket left
    // behind by a copy that died is replaced.
    if (HayCopiaEscuchando(nombre))
        return;
    auto servidor = std::make_unique<QLocalServer>();
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(nombre);
    if (!servidor->listen(nombre))
        return;
    QObject::connect(servidor.get(), &QLocalServer::newConnection, servidor.get(), [s = servidor.get()] {
        while (QLocalSocket* cliente = s->nextPendingConnection()) {
            QObject::connect(cliente, &QLocalSocket::readyRead, cliente, [cliente] {
                if (cliente->readAll().contains(kPedidoAlFrente))
                    TraerVentanasAlFrente();
                cliente->disconnectFromServer();
            });
            QObject::connect(cliente, &QLocalSocket::disconnected, cliente, &QObject::deleteLater);
        }
    });
    servidorTitulo = std::move(servidor);
}

QString TituloPrograma()
{
    return tituloActual;
}

// Answered once per run, like the platform's previous-instance flag: the first call takes a lock
// on a file named after the program file and holds it for the life of this copy. The kernel drops
// the lock when the process ends, however it ends.
bool OtraCopiaEnEjecucion()
{
    static std::optional<bool> respuesta;
    if (respuesta)
        return *respuesta;
    const QByteArray ruta = QFile::encodeName(CarpetaEjecucion() + QStringLiteral("/abisora-programa-") +
                                              Huella(ArchivoPrograma()) + QStringLiteral(".lock"));
    const int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        respuesta = false;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        respuesta = false; // the descriptor stays open, holding the lock
    } else {
        respuesta = errno == EWOULDBLOCK;
        ::close(fd);
    }
    return *respuesta;
}

bool TraerAlFrente(const QString& titulo)
{
    QLocalSocket socket;
    socket.connectToServer(NombreSocket(titulo));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kPedidoAlFrente);
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
    return true;
}

void TerminarPrograma()
{
    std::_Exit(0);
}

} // namespace platform

#include "platform/instances.h"

#include "platform/system.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <optional>

namespace platform {

namespace {

QString tituloActual;
std::unique_ptr<QLocalServer> servidorTitulo;
std::unique_ptr<QLockFile> candadoPrograma;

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
    auto servidor = std::make_unique<QLocalServer>();
    servidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!servidor->listen(nombre)) {
        // A live copy with this title keeps it; a socket left by a copy that died is taken over.
        if (HayCopiaEscuchando(nombre))
            return;
        QLocalServer::removeServer(nombre);
        if (!servidor->listen(nombre))
            return;
    }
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

QString TituloPrograma() { return tituloActual; }

// Answered once per run, like the platform's previous-instance flag: the first call takes a lock
// named after the program file and holds it for the life of this copy.
bool OtraCopiaEnEjecucion()
{
    static std::optional<bool> respuesta;
    if (respuesta)
        return *respuesta;
    auto candado = std::make_unique<QLockFile>(CarpetaEjecucion() + QStringLiteral("/abisora-programa-") +
                                               Huella(ArchivoPrograma()) + QStringLiteral(".lock"));
    candado->setStaleLockTime(0);
    if (candado->tryLock(0)) {
        candadoPrograma = std::move(candado);
        respuesta = false;
    } else {
        respuesta = candado->error() == QLockFile::LockFailedError;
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

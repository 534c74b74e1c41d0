#pragma once
// A private home, settings folders and runtime folder for one test, so that tests never touch the
// user's real settings and can run side by side.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <map>

class Entorno
{
public:
    Entorno();
    ~Entorno();
    Entorno(const Entorno&) = delete;
    Entorno& operator=(const Entorno&) = delete;

    QString Raiz() const { return dir_.path(); }
    QString Home() const { return dir_.path() + QStringLiteral("/home"); }
    QString ConfigUsuario() const { return dir_.path() + QStringLiteral("/config-user"); }
    QString ConfigMaquina() const { return dir_.path() + QStringLiteral("/config-machine"); }
    QString Runtime() const { return dir_.path() + QStringLiteral("/runtime"); }

    // The environment for a child process started by the test: the same private folders.
    QProcessEnvironment Proceso() const;

private:
    void Poner(const char* nombre, const QString& valor);
    QTemporaryDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> anteriores_;
};

// True in the Windows build, where the cases that test what only Linux has are skipped with their
// reason (SOLO_LINUX).
bool EnWindows();
#define SOLO_LINUX(razon)                                                                                    \
    do {                                                                                                     \
        if (EnWindows())                                                                                     \
            GTEST_SKIP() << (razon);                                                                         \
    } while (false)

// Makes every file the process started by `proceso` writes stop growing at `bytes`, as a disk with that
// much room left would (Linux only: on Windows it does nothing, and the case is SOLO_LINUX).
void LimitarTamanoDeArchivos(QProcess& proceso, qint64 bytes);

// Writes a whole file (creating its folders); for fixtures.
void EscribirArchivo(const QString& ruta, const QByteArray& contenido);
QByteArray LeerArchivo(const QString& ruta);

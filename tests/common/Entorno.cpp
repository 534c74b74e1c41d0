/*
 * Gives each test a private temporary folder tree and points HOME and the XDG folder variables at
 * it. The constructor sets them in the test process and the destructor puts back what was there
 * before. Proceso gives the same folders to child processes. On Windows the programs' registry
 * tree is deleted before and after instead. Small helpers write and read fixture files and cap the
 * file size a child may write.
 */
#include "common/Entorno.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>

#include <sys/resource.h>
#endif

namespace {

// On Windows the settings are the registry's, not files under the private folders: the keys of the
// programs are emptied before and after each test instead.
void BorrarClavesDeLosProgramas()
{
#ifdef _WIN32
    // Both the user and the machine scope are cleared; deleting the whole tree removes every
    // program's values at once.
    for (HKEY raiz : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        ::RegDeleteTreeA(raiz, "SOFTWARE\\KVT");
#endif
}

} // namespace

Entorno::Entorno()
{
    for (const QString& carpeta : {Home(), ConfigUsuario(), ConfigMaquina(), Runtime()})
        QDir().mkpath(carpeta);
    // The runtime folder is made owner-only, the mode XDG asks of XDG_RUNTIME_DIR; Qt warns about
    // one with other permissions.
    QFile::setPermissions(Runtime(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Poner("HOME", Home());
    Poner("XDG_CONFIG_HOME", ConfigUsuario());
    Poner("XDG_CONFIG_DIRS", ConfigMaquina());
    Poner("XDG_RUNTIME_DIR", Runtime());
    Poner("XDG_DATA_HOME", Home() + QStringLiteral("/.local/share"));
    BorrarClavesDeLosProgramas();
}

Entorno::~Entorno()
{
    BorrarClavesDeLosProgramas();
    for (const auto& [nombre, valor] : anteriores_) {
        if (valor.first)
            qputenv(nombre.constData(), valor.second);
        else
            qunsetenv(nombre.constData());
    }
}

void Entorno::Poner(const char* nombre, const QString& valor)
{
    // The flag tells an unset variable from one set to empty, so the destructor unsets the first
    // rather than setting it empty.
    anteriores_[nombre] = {qEnvironmentVariableIsSet(nombre), qgetenv(nombre)};
    qputenv(nombre, valor.toLocal8Bit());
}

QProcessEnvironment Entorno::Proceso() const
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("HOME"), Home());
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigUsuario());
    entorno.insert(QStringLiteral("XDG_CONFIG_DIRS"), ConfigMaquina());
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime());
    entorno.insert(QStringLiteral("XDG_DATA_HOME"), Home() + QStringLiteral("/.local/share"));
    return entorno;
}

void EscribirArchivo(const QString& ruta, const QByteArray& contenido)
{
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile archivo(ruta);
    if (archivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        archivo.write(contenido);
}

QByteArray LeerArchivo(const QString& ruta)
{
    QFile archivo(ruta);
    // A missing or unreadable file reads the same as an empty one.
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return archivo.readAll();
}

void LimitarTamanoDeArchivos(QProcess& proceso, qint64 bytes)
{
#ifdef _WIN32
    Q_UNUSED(proceso);
    Q_UNUSED(bytes);
#else
    // The modifier runs in the child before its program starts, so only the started program gets
    // the limit. Equal soft and hard limits keep it from raising the limit again.
    proceso.setChildProcessModifier([bytes] {
        const rlimit limite{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of ending the program
    });
#endif
}

bool EnWindows()
{
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

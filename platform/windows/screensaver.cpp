#include "platform/screensaver.h"

#include "platform/espera.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/windows/carpetas.h"
#include "platform/windows/cuentas.h"
#include "platform/windows/registro.h"

#include <QDir>
#include <QRandomGenerator>

#include <windows.h>

#include <string>

namespace platform {

namespace {
QString carpetaSistemaFijada;

// Paths go to Windows as wide text, so that any folder name works whatever the ANSI code page is.
std::wstring Ancha(const QString& ruta)
{
    return QDir::toNativeSeparators(RutaLocal(ruta)).toStdWString();
}

Resultado UltimoError()
{
    const DWORD error = ::GetLastError();
    return error == ERROR_SUCCESS ? Resultado::Fallido : SegunError(error);
}

// Two results taken as one: the first that was not done.
Resultado Peor(Resultado a, Resultado b)
{
    return a != Resultado::Hecho ? a : b;
}
} // namespace

QString CarpetaSistema()
{
    if (!carpetaSistemaFijada.isEmpty())
        return carpetaSistemaFijada;
    return CarpetaSistemaDeWindows();
}

namespace {
// The folder that `leer` reports, without a trailing separator (a drive's root keeps its own);
// `respaldo` when it reports none or one longer than a path can be.
QString CarpetaLeida(LectorCarpeta leer, const QString& respaldo)
{
    char carpeta[MAX_PATH + 1] = {};
    const UINT largo = leer(carpeta, MAX_PATH);
    if (largo == 0 || largo > MAX_PATH)
        return respaldo;
    QString resultado = QString::fromLocal8Bit(carpeta, static_cast<qsizetype>(largo));
    if (resultado.size() > 3 && resultado.endsWith(QLatin1Char('\\')))
        resultado.chop(1);
    return resultado;
}
} // namespace

QString CarpetaWindows(LectorCarpeta leer)
{
    return CarpetaLeida(leer, QStringLiteral("C:\\Windows"));
}

QString CarpetaSistemaDeWindows(LectorCarpeta leer)
{
    return CarpetaLeida(leer, QStringLiteral("C:\\Windows\\System32"));
}

void FijarCarpetaSistema(const QString& carpeta)
{
    carpetaSistemaFijada = carpeta;
}

bool EsFamiliaNT()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL hecho = ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    return hecho && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The short form exists only for a path that exists; any other path comes back as given.
QString RutaCorta(const QString& ruta)
{
    const std::wstring larga = Ancha(ruta);
    const DWORD necesario = ::GetShortPathNameW(larga.c_str(), nullptr, 0);
    if (necesario == 0)
        return ruta;
    std::wstring corta(static_cast<size_t>(necesario), L'\0');
    const DWORD largo = ::GetShortPathNameW(larga.c_str(), corta.data(), necesario);
    if (largo == 0 || largo >= necesario)
        return ruta;
    corta.resize(static_cast<size_t>(largo));
    return QString::fromStdWString(corta);
}

Resultado PonerEnCarpetaSistema(const QString& origen, const QString& /*instalado*/, const QString& destino)
{
    if (::CopyFileW(Ancha(origen).c_str(), Ancha(destino).c_str(), FALSE))
        return Resultado::Hecho;
    return UltimoError();
}

// The new copy is made under a name of its own that must not exist yet (so nothing planted under it is
// followed or overwritten), then renamed over the target, which replaces a link rather than writing
// through it.
Resultado CopiarEnCarpeta(const QString& origen, const QString& carpeta, const QString& nombre)
{
    if (nombre.isEmpty() || nombre.contains(QLatin1Char('/')) || nombre.contains(QLatin1Char('\\')) ||
        nombre.contains(QLatin1Char(':')))
        return Resultado::Fallido;
    const QString base = RutaLocal(carpeta) + QLatin1Char('/');
    const std::wstring destino = Ancha(base + nombre);
    for (int intento = 0; intento < 10; ++intento) {
        const std::wstring nuevo =
            Ancha(base + QLatin1Char('.') + nombre + QLatin1Char('.') +
                  QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".nuevo"));
        if (!::CopyFileW(Ancha(origen).c_str(), nuevo.c_str(), TRUE)) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return UltimoError();
        }
        if (::MoveFileExW(nuevo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING))
            return Resultado::Hecho;
        const Resultado resultado = UltimoError();
        ::DeleteFileW(nuevo.c_str());
        return resultado;
    }
    return Resultado::Fallido;
}

Resultado CrearCarpeta(const QString& ruta)
{
    const std::wstring nombre = Ancha(ruta);
    if (::CreateDirectoryW(nombre.c_str(), nullptr))
        return Resultado::Hecho;
    const DWORD error = ::GetLastError();
    const DWORD atributos = ::GetFileAttributesW(nombre.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY))
        return Resultado::Hecho;
    return error == ERROR_SUCCESS ? Resultado::Fallido : SegunError(error);
}

// Windows has no package manager's installation of the screen saver to list.
bool ListarEnXScreensaver(const QString& /*comando*/)
{
    return true;
}

namespace {

// One string value under HKEY_USERS, for the default user's profile.
bool GrabarEnUsuarios(const char* clave, const char* nombre, const QByteArray& valor)
{
    HKEY llave = nullptr;
    if (::RegCreateKeyExA(HKEY_USERS, clave, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                          &llave, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG estado =
        ::RegSetValueExA(llave, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.constData()),
                         static_cast<DWORD>(valor.size() + 1));
    ::RegCloseKey(llave);
    return estado == ERROR_SUCCESS;
}

} // namespace

// The active screen saver is named for the default user and for this user in the registry, and in
// the [boot] and [root] sections of system.ini and of win.ini for the programs that still read those.
// Every write runs even when one before it failed. The default user's keys are not part of the
// result: one of the two names is not a key Windows accepts.
Resultado ActivarSalvapantallas(const QString& programa)
{
    const QByteArray ansi = programa.toLocal8Bit();
    for (const char* clave : {".DEFAULT\\Control Panel\\Desktop", "DEFAULT\\Control Panel\\Desktop"}) {
        GrabarEnUsuarios(clave, "ScreenSaveActive", "1");
        GrabarEnUsuarios(clave, "SCRNSAVE.EXE", ansi);
    }
    Resultado resultado = Resultado::Hecho;
    const QString escritorio = QStringLiteral("Control Panel\\Desktop");
    const std::pair<QString, QString> valores[] = {{QStringLiteral("ScreenSaveActive"), QStringLiteral("1")},
                                                   {QStringLiteral("SCRNSAVE.EXE"), programa}};
    for (const auto& [nombre, valor] : valores) {
        if (!GrabarValor(Ambito::Usuario, escritorio, nombre, valor))
            resultado = Peor(resultado, Resultado::Fallido);
    }
    // A standard user's installation elevated with an administrator's password runs as the
    // administrator: the user signed in at the desktop gets the screen saver too, in their own settings.
    const QString firmado = UsuarioDelEscritorio();
    if (!firmado.isEmpty() && firmado != UsuarioPropio() && !ActivarParaUsuario(firmado, programa))
        resultado = Peor(resultado, Resultado::Fallido);
    const QByteArray systemIni = (RutaCorta(CarpetaWindows()) + QStringLiteral("\\system.ini")).toLocal8Bit();
    for (const char* seccion : {"boot", "root"}) {
        if (!::WritePrivateProfileStringA(seccion, "SCRNSAVE.EXE", ansi.constData(), systemIni.constData()))
            resultado = Peor(resultado, UltimoError());
    }
    for (const char* seccion : {"boot", "root"})
        ::WriteProfileStringA(seccion, "SCRNSAVE.EXE", ansi.constData());
    // Tells the running shell that the screen saver changed.
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
    return resultado;
}

// Windows' own screen-saver settings always own the wait.
bool EsperaPropia()
{
    return false;
}

} // namespace platform

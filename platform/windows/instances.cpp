#include "platform/instances.h"

#include "platform/system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {

namespace {

// The running copy is found by a hidden top-level window of this class whose title is the program's
// title, as Windows programs are found by their title.
constexpr char kClaseTitulo[] = "AbisoraTituloPrograma";

QString tituloActual;
HWND ventanaTitulo = nullptr;
HANDLE cerrojoArchivos = INVALID_HANDLE_VALUE;
std::wstring rutaCerrojoArchivos;

LRESULT CALLBACK ProcedimientoTitulo(HWND ventana, UINT mensaje, WPARAM w, LPARAM l)
{
    return ::DefWindowProcA(ventana, mensaje, w, l);
}

bool RegistrarClase()
{
    static const bool registrada = [] {
        WNDCLASSA clase = {};
        clase.lpfnWndProc = ProcedimientoTitulo;
        clase.hInstance = ::GetModuleHandleA(nullptr);
        clase.lpszClassName = kClaseTitulo;
        return ::RegisterClassA(&clase) != 0;
    }();
    return registrada;
}

struct Busqueda
{
    DWORD proceso = 0;
    bool alguna = false;
};

// Restores and raises every visible top-level window of the process that holds the title.
BOOL CALLBACK TraerVentana(HWND ventana, LPARAM contexto)
{
    auto* busqueda = reinterpret_cast<Busqueda*>(contexto);
    DWORD proceso = 0;
    ::GetWindowThreadProcessId(ventana, &proceso);
    if (proceso != busqueda->proceso || !::IsWindowVisible(ventana) || ::GetWindow(ventana, GW_OWNER))
        return TRUE;
    if (::IsIconic(ventana))
        ::OpenIcon(ventana);
    ::SetForegroundWindow(ventana);
    busqueda->alguna = true;
    return TRUE;
}

} // namespace

void PonerTituloPrograma(const QString& titulo)
{
    tituloActual = titulo;
    if (ventanaTitulo) {
        ::DestroyWindow(ventanaTitulo);
        ventanaTitulo = nullptr;
    }
    if (!QCoreApplication::instance() || !RegistrarClase())
        return;
    const QByteArray ansi = titulo.toLocal8Bit();
    // A live copy with this title keeps it.
    if (::FindWindowA(kClaseTitulo, ansi.constData()))
        return;
    ventanaTitulo = ::CreateWindowExA(WS_EX_TOOLWINDOW, kClaseTitulo, ansi.constData(), WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

QString TituloPrograma()
{
    return tituloActual;
}

// Answered once per run: the first call creates a mutex named after the program file and holds it for
// the life of this copy. Windows drops it when the process ends, however it ends.
bool OtraCopiaEnEjecucion()
{
    static std::optional<bool> respuesta;
    if (respuesta)
        return *respuesta;
    // Windows file names do not differ by case alone.
    const QByteArray huella =
        QCryptographicHash::hash(ArchivoPrograma().toLower().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(20);
    const QByteArray nombre = "Local\\Abisora-programa-" + huella;
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, nombre.constData());
    respuesta = mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (*respuesta)
        ::CloseHandle(mutex);
    return *respuesta;
}

namespace {

// A title window of another process whose title is `titulo`; null when there is none.
HWND VentanaDeOtraCopia(const QString& titulo)
{
    const QByteArray ansi = titulo.toLocal8Bit();
    HWND ventana = nullptr;
    while ((ventana = ::FindWindowExA(nullptr, ventana, kClaseTitulo, ansi.constData()))) {
        DWORD proceso = 0;
        ::GetWindowThreadProcessId(ventana, &proceso);
        if (proceso != ::GetCurrentProcessId())
            return ventana;
    }
    return nullptr;
}

} // namespace

bool OtraCopiaConTitulo(const QString& titulo)
{
    return VentanaDeOtraCopia(titulo) != nullptr;
}

bool TraerAlFrente(const QString& titulo)
{
    const QByteArray ansi = titulo.toLocal8Bit();
    HWND ventana = VentanaDeOtraCopia(titulo);
    if (!ventana)
        ventana = ::FindWindowA(kClaseTitulo, ansi.constData());
    if (!ventana)
        return false;
    Busqueda busqueda;
    ::GetWindowThreadProcessId(ventana, &busqueda.proceso);
    ::AllowSetForegroundWindow(busqueda.proceso);
    ::EnumWindows(TraerVentana, reinterpret_cast<LPARAM>(&busqueda));
    return true;
}

void TerminarPrograma()
{
    std::_Exit(0);
}

bool BloquearCarpetaArchivos(const QString& carpeta)
{
    const std::wstring ruta =
        QDir::toNativeSeparators(RutaLocal(carpeta) + QStringLiteral("/Halvex.lock")).toStdWString();
    if (cerrojoArchivos != INVALID_HANDLE_VALUE && ruta == rutaCerrojoArchivos)
        return true;
    if (cerrojoArchivos != INVALID_HANDLE_VALUE)
        ::CloseHandle(cerrojoArchivos);
    cerrojoArchivos = INVALID_HANDLE_VALUE;
    // A hidden file opened without sharing and held for the life of the process: a second opening fails
    // until then, and Windows removes the file when the process ends, however it ends. A link at the
    // lock's name is opened as itself, never followed.
    HANDLE cerrojo = ::CreateFileW(
        ruta.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (cerrojo == INVALID_HANDLE_VALUE)
        return ::GetLastError() != ERROR_SHARING_VIOLATION;
    cerrojoArchivos = cerrojo;
    rutaCerrojoArchivos = ruta;
    return true;
}

void Reiniciar_Instancias()
{
    if (ventanaTitulo)
        ::DestroyWindow(ventanaTitulo);
    ventanaTitulo = nullptr;
    tituloActual.clear();
    if (cerrojoArchivos != INVALID_HANDLE_VALUE)
        ::CloseHandle(cerrojoArchivos);
    cerrojoArchivos = INVALID_HANDLE_VALUE;
    rutaCerrojoArchivos.clear();
}

} // namespace platform

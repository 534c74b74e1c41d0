#include "platform/system.h"
#include "platform/system_sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace platform {

namespace sistema {

// The 64-bit form of the tick count: the 32-bit one wraps to zero after 49.7 days of uptime, which
// would make every interval measured across the wrap negative.
qint64 TickCountSistema()
{
    return static_cast<qint64>(::GetTickCount64());
}

const Qt::CaseSensitivity kMayusculasEnRutas = Qt::CaseInsensitive;

// A colon names a drive or a file's stream, never a plain level.
bool NivelAdmitido(const QString& nivel)
{
    return nivel != QLatin1String("..") && nivel != QLatin1String(".") && !nivel.contains(QLatin1Char(':'));
}

} // namespace sistema

QString CarpetaPrograma()
{
    QString carpeta = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    // "C:\" keeps its separator: "C:" alone names the current folder of drive C.
    if (carpeta.size() > 3 && carpeta.endsWith(QLatin1Char('\\')))
        carpeta.chop(1);
    return carpeta;
}

namespace {

// A window program has no console of its own: when the standard handle `cual` is not redirected it
// writes to the console of the program that started it, if any.
void EscribirEnHandle(DWORD cual, const QString& texto)
{
    HANDLE salida = ::GetStdHandle(cual);
    if ((salida == nullptr || salida == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS))
        salida =
            ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (salida == nullptr || salida == INVALID_HANDLE_VALUE)
        return;
    DWORD escritos = 0;
    DWORD modo = 0;
    if (::GetConsoleMode(salida, &modo)) {
        ::WriteConsoleW(salida, reinterpret_cast<const wchar_t*>(texto.utf16()),
                        static_cast<DWORD>(texto.size()), &escritos, nullptr);
        return;
    }
    const QByteArray bytes = texto.toUtf8();
    ::WriteFile(salida, bytes.constData(), static_cast<DWORD>(bytes.size()), &escritos, nullptr);
}

} // namespace

void EscribirEnConsola(const QString& texto)
{
    EscribirEnHandle(STD_OUTPUT_HANDLE, texto);
}

void EscribirError(const QString& texto)
{
    EscribirEnHandle(STD_ERROR_HANDLE, texto);
}

QString ArchivoPrograma()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// Qt takes "/" on Windows too; one form keeps the paths the programs build comparable.
QString RutaLocal(const QString& ruta)
{
    return QDir::fromNativeSeparators(ruta);
}

bool ExisteArchivo(const QString& ruta)
{
    const QFileInfo info(RutaLocal(ruta));
    return info.exists() && info.isFile();
}

bool ExisteCarpeta(const QString& ruta)
{
    if (ruta.isEmpty())
        return false;
    return QFileInfo(RutaLocal(ruta)).isDir();
}

// Windows paths are compared without regard to case.
QString ArchivoDentroDe(const QString& carpeta, const QString& ruta)
{
    if (carpeta.isEmpty() || ruta.isEmpty())
        return {};
    const QString raiz = QFileInfo(RutaLocal(carpeta)).canonicalFilePath();
    const QString real = QFileInfo(RutaLocal(ruta)).canonicalFilePath();
    if (raiz.isEmpty() || real.isEmpty())
        return {};
    const QString prefijo = raiz.endsWith(QLatin1Char('/')) ? raiz : raiz + QLatin1Char('/');
    if (!real.startsWith(prefijo, Qt::CaseInsensitive))
        return {};
    // A device or a folder would block the reader or never end.
    const DWORD atributos = ::GetFileAttributesW(QDir::toNativeSeparators(real).toStdWString().c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES ||
        (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return {};
    return real;
}

} // namespace platform

// ---- Writing inside a folder without following links ----

namespace platform {

namespace {

// Opens a folder without following a link at its own level: null unless it is a plain folder. The
// handle does not share deletion, so while it is open the folder cannot be renamed, removed or
// replaced by a link, nor can any folder above it be renamed.
HANDLE AbrirCarpeta(const QString& ruta)
{
    HANDLE h = ::CreateFileW(QDir::toNativeSeparators(ruta).toStdWString().c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(h, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ::CloseHandle(h);
        return nullptr;
    }
    return h;
}

// Opens the folder of `niveles` below `raiz` one level at a time, each level held open while the next
// is checked; with `crear` a missing level is made. The handle of the last level, or null.
HANDLE AbrirNiveles(const QString& raiz, const QStringList& niveles, bool crear)
{
    QString ruta = QDir::cleanPath(RutaLocal(raiz));
    // The root itself may be reached through links.
    HANDLE actual = ::CreateFileW(QDir::toNativeSeparators(ruta).toStdWString().c_str(), FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (actual == INVALID_HANDLE_VALUE)
        return nullptr;
    for (const QString& nivel : niveles) {
        ruta += QLatin1Char('/') + nivel;
        HANDLE siguiente = AbrirCarpeta(ruta);
        if (!siguiente && crear &&
            ::GetFileAttributesW(QDir::toNativeSeparators(ruta).toStdWString().c_str()) ==
                INVALID_FILE_ATTRIBUTES &&
            ::CreateDirectoryW(QDir::toNativeSeparators(ruta).toStdWString().c_str(), nullptr))
            siguiente = AbrirCarpeta(ruta);
        ::CloseHandle(actual);
        if (!siguiente)
            return nullptr;
        actual = siguiente;
    }
    return actual;
}

} // namespace

bool CrearCarpetaDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (!sistema::NivelesDentro(raiz, ruta, niveles))
        return false;
    HANDLE h = AbrirNiveles(raiz, niveles, true);
    if (!h)
        return false;
    ::CloseHandle(h);
    return true;
}

bool ExisteArchivoDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (!sistema::NivelesDentro(raiz, ruta, niveles) || niveles.isEmpty())
        return false;
    const QString nombre = niveles.takeLast();
    HANDLE h = AbrirNiveles(raiz, niveles, false);
    if (!h)
        return false;
    const QString archivo = QDir::cleanPath(RutaLocal(ruta));
    const DWORD atributos = ::GetFileAttributesW(QDir::toNativeSeparators(archivo).toStdWString().c_str());
    ::CloseHandle(h);
    return !nombre.isEmpty() && atributos != INVALID_FILE_ATTRIBUTES &&
           !(atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

CarpetaDentro::CarpetaDentro(const QString& raiz, const QString& ruta)
{
    QStringList niveles;
    if (sistema::NivelesDentro(raiz, ruta, niveles))
        if (HANDLE h = AbrirNiveles(raiz, niveles, false))
            manejador_ = reinterpret_cast<qintptr>(h);
}

CarpetaDentro::~CarpetaDentro()
{
    if (manejador_ >= 0)
        ::CloseHandle(reinterpret_cast<HANDLE>(manejador_));
}

} // namespace platform

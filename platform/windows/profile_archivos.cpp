#include "platform/profile_archivos.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <windows.h>

#include <string>

namespace platform::perfil {

namespace {

// Paths go to Windows as wide text, so that any folder name works whatever the ANSI code page is.
std::wstring Ancha(const QString& ruta)
{
    return QDir::toNativeSeparators(ruta).toStdWString();
}

// File times count 100-nanosecond steps.
qint64 Nanosegundos(const LARGE_INTEGER& t)
{
    return t.QuadPart * 100;
}

// Opens the name itself: a link (reparse point) is opened as the link, never followed.
HANDLE Abrir(const QString& ruta, DWORD acceso)
{
    return ::CreateFileW(Ancha(ruta).c_str(), acceso, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                         nullptr);
}

// The signature of an open file when it is a plain file on disk (no folder, link, device or pipe).
bool FirmaDeArchivo(HANDLE archivo, Firma& firma)
{
    if (::GetFileType(archivo) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    FILE_BASIC_INFO basica = {};
    if (!::GetFileInformationByHandle(archivo, &info) ||
        !::GetFileInformationByHandleEx(archivo, FileBasicInfo, &basica, sizeof basica))
        return false;
    if (info.dwFileAttributes &
        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
        return false;
    firma.dispositivo = info.dwVolumeSerialNumber;
    firma.nodo = (quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    firma.tamano = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    firma.modificado = Nanosegundos(basica.LastWriteTime);
    firma.cambiado = Nanosegundos(basica.ChangeTime);
    return true;
}

bool EscribirTodo(HANDLE archivo, const QByteArray& datos)
{
    const char* p = datos.constData();
    qsizetype quedan = datos.size();
    while (quedan > 0) {
        DWORD escritos = 0;
        if (!::WriteFile(archivo, p, DWORD(quedan), &escritos, nullptr) || escritos == 0)
            return false;
        p += escritos;
        quedan -= escritos;
    }
    return true;
}

// Renames `desde` over `hasta`. A reader that has the old file open for a moment makes the rename
// fail with a sharing error; it is tried again for up to about half a second.
bool Renombrar(const std::wstring& desde, const std::wstring& hasta)
{
    for (int intento = 0; intento < 50; ++intento) {
        if (::MoveFileExW(desde.c_str(), hasta.c_str(), MOVEFILE_REPLACE_EXISTING))
            return true;
        const DWORD error = ::GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)
            return false;
        ::Sleep(10);
    }
    return false;
}

} // namespace

bool FirmaDe(const QString& ruta, Firma& firma)
{
    HANDLE archivo = Abrir(ruta, FILE_READ_ATTRIBUTES);
    if (archivo == INVALID_HANDLE_VALUE)
        return false;
    const bool hecho = FirmaDeArchivo(archivo, firma);
    ::CloseHandle(archivo);
    return hecho;
}

Estado LeerArchivoRegular(const QString& ruta, QByteArray& datos, Firma& firma)
{
    HANDLE archivo = Abrir(ruta, GENERIC_READ);
    if (archivo == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Estado::Ausente
                                                                              : Estado::Rechazado;
    }
    Estado estado = Estado::Rechazado;
    Firma leida;
    if (FirmaDeArchivo(archivo, leida) && leida.tamano <= kTamanoMaximo) {
        // Read up to one byte past the announced size, so a file that grew meanwhile is noticed.
        QByteArray leidos(qsizetype(leida.tamano) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        bool error = false;
        while (total < leidos.size()) {
            DWORD n = 0;
            if (!::ReadFile(archivo, leidos.data() + total, DWORD(leidos.size() - total), &n, nullptr)) {
                error = true;
                break;
            }
            if (n == 0)
                break;
            total += n;
        }
        if (!error && total <= kTamanoMaximo) {
            leidos.truncate(total);
            datos = leidos;
            firma = leida;
            estado = Estado::Leido;
        }
    }
    ::CloseHandle(archivo);
    return estado;
}

bool CambioEnTickAnterior(const Firma& firma)
{
    // The coarse system time, in the steps in which file times move.
    FILETIME ahora = {};
    ::GetSystemTimeAsFileTime(&ahora);
    LARGE_INTEGER t;
    t.LowPart = ahora.dwLowDateTime;
    t.HighPart = LONG(ahora.dwHighDateTime);
    const qint64 tick = Nanosegundos(t);
    return firma.modificado < tick && firma.cambiado < tick;
}

bool ReemplazarArchivo(const QString& ruta, const QByteArray& datos)
{
    const QFileInfo info(ruta);
    // CREATE_NEW makes the new file exclusively: it never opens something that already exists.
    std::wstring nuevo;
    HANDLE archivo = INVALID_HANDLE_VALUE;
    for (int intento = 0; intento < 10 && archivo == INVALID_HANDLE_VALUE; ++intento) {
        nuevo = Ancha(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                      QString::number(QRandomGenerator::global()->generate(), 36));
        archivo = ::CreateFileW(nuevo.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
        if (archivo == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (archivo == INVALID_HANDLE_VALUE)
        return false;
    bool bien = EscribirTodo(archivo, datos);
    bien = ::CloseHandle(archivo) && bien;
    // The rename replaces the name itself: a link under that name is replaced, its target left alone.
    if (bien && Renombrar(nuevo, Ancha(info.absoluteFilePath())))
        return true;
    ::DeleteFileW(nuevo.c_str());
    return false;
}

} // namespace platform::perfil

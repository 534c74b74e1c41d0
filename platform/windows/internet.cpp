#include "platform/internet.h"
#include "platform/descarga_curl.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <string>

#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace platform {

namespace {

bool marcado = false; // this program dialled the connection it may hang up

// Paths go to Windows as wide text, so that any folder name works whatever the ANSI code page is.
std::wstring Ancha(const QString& ruta)
{
    return QDir::toNativeSeparators(ruta).toStdWString();
}

bool EstaVivo(DWORD proceso)
{
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, proceso);
    if (!h)
        return ::GetLastError() == ERROR_ACCESS_DENIED; // exists, but is not ours to open
    const bool vivo = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return vivo;
}

// The file being fetched, written under a short temporary name beside its target,
// ".halvex-<process id>-<serial>.part" (so that a name the folder takes is never refused for the
// length its temporary name adds), created as a new file (never opening one that is there), and moved
// over the target in one step once complete; the move replaces a link under the target's name, never
// following it. Each failure keeps what it means for the run (FallaDeArchivo).
class ArchivoTemporal final : public ArchivoDescarga
{
public:
    // `dentro`, when given, holds the folder open while the file is written.
    ArchivoTemporal(std::unique_ptr<CarpetaDentro> dentro, const QString& carpeta, const QString& nombre)
        : dentro_(std::move(dentro)), carpeta_(carpeta), nombre_(nombre)
    {
        QuitarHuerfanos();
        static std::atomic<unsigned> serie{0};
        temporal_ = Ancha(carpeta_ + QStringLiteral("/.halvex-") + QString::number(::GetCurrentProcessId()) +
                          QLatin1Char('-') + QString::number(++serie) + QStringLiteral(".part"));
        ::DeleteFileW(temporal_.c_str());
        archivo_ = ::CreateFileW(temporal_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (archivo_ == INVALID_HANDLE_VALUE)
            Anotar_Falla();
    }
    ~ArchivoTemporal() override { Descartar(); }
    ArchivoTemporal(const ArchivoTemporal&) = delete;
    ArchivoTemporal& operator=(const ArchivoTemporal&) = delete;

    bool Abierto() const { return archivo_ != INVALID_HANDLE_VALUE; }

    bool Escribir(const char* datos, std::size_t largo) override
    {
        while (largo > 0) {
            DWORD escritos = 0;
            if (!::WriteFile(archivo_, datos, static_cast<DWORD>(std::min<std::size_t>(largo, 1 << 30)),
                             &escritos, nullptr) ||
                escritos == 0) {
                Anotar_Falla();
                return false;
            }
            datos += escritos;
            largo -= escritos;
        }
        return true;
    }

    // Puts the complete file in place of its target, replacing what was there, with one rename.
    bool Confirmar() override
    {
        if (!Abierto())
            return false;
        const bool cerrado = ::CloseHandle(archivo_) != 0;
        archivo_ = INVALID_HANDLE_VALUE;
        if (!cerrado) {
            Anotar_Falla();
            return false;
        }
        ::SetFileAttributesW(temporal_.c_str(), FILE_ATTRIBUTE_NORMAL);
        const std::wstring final = Ancha(carpeta_ + QLatin1Char('/') + nombre_);
        if (!::MoveFileExW(temporal_.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            Anotar_Falla();
            return false;
        }
        temporal_.clear();
        return true;
    }

    void Descartar() override
    {
        if (archivo_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(archivo_);
        archivo_ = INVALID_HANDLE_VALUE;
        if (!temporal_.empty())
            ::DeleteFileW(temporal_.c_str());
        temporal_.clear();
    }

private:
    void Anotar_Falla() { falla_ = FallaDeArchivo(::GetLastError()); }

    // Temporary files left by processes that no longer run (fetches that were killed) are removed
    // from the folder before a file is fetched into it.
    void QuitarHuerfanos() const
    {
        const QStringList restos =
            QDir(carpeta_).entryList({QStringLiteral(".halvex-*.part")}, QDir::Files | QDir::Hidden);
        for (const QString& resto : restos) {
            bool ok = false;
            const quint32 pid = resto.section(QLatin1Char('-'), 1, 1).toUInt(&ok);
            if (ok && pid > 0 && !EstaVivo(pid))
                ::DeleteFileW(Ancha(carpeta_ + QLatin1Char('/') + resto).c_str());
        }
    }

    std::unique_ptr<CarpetaDentro> dentro_;
    QString carpeta_;
    QString nombre_;
    std::wstring temporal_;
    HANDLE archivo_ = INVALID_HANDLE_VALUE;
};

class InternetWindows final : public InternetCurl
{
public:
    bool EstadoConexion(quint32& flags, const QString& host) override
    {
        DWORD estado = 0;
        const bool conectado = ::InternetGetConnectedState(&estado, 0);
        flags = static_cast<quint32>(estado);
        if (!conectado && EsEsteEquipo(host)) {
            // This machine's own servers need no connection.
            flags = INTERNET_CONNECTION_CONFIGURED | INTERNET_CONNECTION_LAN;
            return true;
        }
        const AjustesDescarga ajustes = AjustesDescargaActuales();
        if (conectado && ajustes.usarProxy && !ajustes.proxyNombre.trimmed().isEmpty())
            flags |= INTERNET_CONNECTION_PROXY;
        return conectado;
    }

    void Marcar() override
    {
        if (::InternetAutodial(INTERNET_AUTODIAL_FORCE_UNATTENDED, nullptr))
            marcado = true;
    }

    void PonerEnLinea(const QString& host) override
    {
        QByteArray direccion = host.toLocal8Bit();
        ::InternetGoOnlineA(direccion.isEmpty() ? nullptr : direccion.data(), nullptr, 0);
    }

    void Colgar() override
    {
        if (marcado)
            ::InternetAutodialHangup(0);
        marcado = false;
    }
};

} // namespace

ResultadoDescarga FallaDeArchivo(unsigned long codigo)
{
    switch (codigo) {
    case ERROR_INVALID_NAME:         // a character the file system does not take
    case ERROR_FILENAME_EXCED_RANGE: // longer than the file system's names
    case ERROR_BAD_PATHNAME:
        return ResultadoDescarga::NombreInvalido;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_PROTECT:
    case ERROR_ACCESS_DENIED:
    case ERROR_NOT_READY:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_GEN_FAILURE:
        return ResultadoDescarga::ErrorEscritura;
    default:
        return ResultadoDescarga::ErrorArchivo;
    }
}

// Windows' own certificate store serves HTTPS here.
QByteArray CertificadosDelUsuario()
{
    return {};
}

std::unique_ptr<ArchivoDescarga> AbrirArchivoDescarga(const QString& carpetaRaiz, const QString& carpeta,
                                                      const QString& nombre, ResultadoDescarga& falla)
{
    falla = ResultadoDescarga::ErrorArchivo;
    // Inside the root folder the folder is reached level by level without links and held open, so
    // that it cannot be swapped for a link while the file is written.
    std::unique_ptr<CarpetaDentro> dentro;
    if (!carpetaRaiz.isEmpty()) {
        dentro = std::make_unique<CarpetaDentro>(carpetaRaiz, carpeta);
        if (!dentro->Valida())
            return nullptr;
        // A name that is already a link or anything but a regular file is not replaced.
        const DWORD atributos = ::GetFileAttributesW(Ancha(QDir(carpeta).filePath(nombre)).c_str());
        if (atributos != INVALID_FILE_ATTRIBUTES &&
            (atributos & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)))
            return nullptr;
    } else if (!QFileInfo(carpeta).isDir()) {
        return nullptr;
    }
    auto archivo = std::make_unique<ArchivoTemporal>(std::move(dentro), carpeta, nombre);
    if (!archivo->Abierto()) {
        falla = archivo->Falla();
        return nullptr;
    }
    return archivo;
}

Internet& InternetDelSistema()
{
    static InternetWindows sistema;
    return sistema;
}

} // namespace platform

#pragma once

// The fetching shared by both systems: libcurl transfers with the same limits, faults and results
// everywhere. Each system supplies only its connected state and dialling (in its Internet class), the
// file side of a fetch (AbrirArchivoDescarga below) and the proxy the system gives for an address
// (ProxiesDelSistema).

#include "platform/internet.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The file being fetched: written piece by piece, then put in place of its target whole, or thrown
// away leaving nothing behind.
class ArchivoDescarga
{
public:
    virtual ~ArchivoDescarga() = default;
    virtual bool Escribir(const char* datos, std::size_t largo) = 0;
    // Puts the complete file in place of its target, replacing what was there.
    virtual bool Confirmar() = 0;
    // Closes the file and removes it when it was not put in place.
    virtual void Descartar() = 0;
    // What the last Escribir or Confirmar that failed met, as FallaDeArchivo tells it.
    ResultadoDescarga Falla() const { return falla_; }

protected:
    ResultadoDescarga falla_ = ResultadoDescarga::ErrorEscritura;
};

// Opens the temporary file for `nombre` in the folder `carpeta` (an absolute path). With a non-empty
// `carpetaRaiz` the folder must lie inside it, reached without links, and a `nombre` that is already
// anything but a regular file is refused. Null when the file cannot be opened; `falla` then says why:
// ErrorArchivo (the folder or the name is not acceptable), or what FallaDeArchivo makes of the system's
// error when the folder was acceptable but no file could be made in it.
std::unique_ptr<ArchivoDescarga> AbrirArchivoDescarga(const QString& carpetaRaiz, const QString& carpeta,
                                                      const QString& nombre, ResultadoDescarga& falla);

// What a file operation's system error code (errno, or GetLastError on Windows) means for a run:
// NombreInvalido when only this file's name is refused (too long, a character the file system does not
// take), ErrorEscritura when the folder takes no file at all (no space, read-only, input/output error),
// ErrorArchivo for anything else that concerns this one file.
ResultadoDescarga FallaDeArchivo(unsigned long codigo);

// The file of trusted certificate authorities that the user named for HTTPS in the way the system's
// programs take it (on Linux the environment's CURL_CA_BUNDLE or SSL_CERT_FILE); empty: the system's
// own store.
QByteArray CertificadosDelUsuario();

// The ways to reach `direccion` (an http or https address) that the system gives when the program's own
// proxy is off, to be tried in order while a proxy refuses the connection: each is a proxy as libcurl
// takes it ("host:port", "socks4://host:port") or empty for a direct connection; never an empty list.
// No value leaves the choice to libcurl, which follows the environment's proxy variables.
std::optional<std::vector<QByteArray>> ProxiesDelSistema(const QString& direccion);

// True when `host` names this machine (localhost or a loopback address).
bool EsEsteEquipo(const QString& host);

// Fetching with libcurl for both systems; the connected state and dialling come from each system.
class InternetCurl : public Internet
{
public:
    ResultadoDescarga Descargar(const QString& direccion, const QString& ruta) override;
    std::vector<ResultadoDescarga> DescargarVarias(const std::vector<PedidoDescarga>& pedidos) override;
};

} // namespace platform

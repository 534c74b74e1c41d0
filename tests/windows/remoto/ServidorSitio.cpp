/*
 * Carries each ServidorSitio call over HTTP to the control server named by ABISORA_CONTROL, as
 * libcurl GET requests built by Pedir. The constructor asks for a new server and keeps the number
 * it gets back in id_, which every later request carries as its id parameter; the destructor asks
 * for that server to be deleted. Answers come back as plain text and are read here: a port or
 * count with atoi, a list one item per line, a yes as "1". Any failure reads as an empty answer,
 * so numbers fall to 0 and Activo to false.
 */
#include "ServidorSitio.h"

#include <curl/curl.h>

#include <cstdlib>
#include <sstream>

#include <windows.h>

namespace {

// The Linux path of a Windows path, as Wine maps its drives.
std::string RutaLinux(const std::string& ruta)
{
    using Convertir = char*(CDECL*)(LPCWSTR);
    // wine_get_unix_file_name is looked up by name at run time; when the process is not under Wine
    // there is no such export and the path is returned as given.
    const auto convertir = reinterpret_cast<Convertir>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!convertir)
        return ruta;
    // The length includes the terminating null, since -1 is passed as the source length.
    const int largo = ::MultiByteToWideChar(CP_UTF8, 0, ruta.c_str(), -1, nullptr, 0);
    std::wstring ancha(static_cast<std::size_t>(largo), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, ruta.c_str(), -1, ancha.data(), largo);
    char* linux = convertir(ancha.c_str());
    if (!linux)
        return ruta;
    std::string resultado(linux);
    ::HeapFree(::GetProcessHeap(), 0, linux);
    return resultado;
}

// libcurl write callback: appends each chunk to the std::string given as CURLOPT_WRITEDATA and
// reports all of it as taken, because a smaller count would make libcurl abort the transfer.
size_t Guardar(char* datos, size_t tamano, size_t cantidad, void* texto)
{
    static_cast<std::string*>(texto)->append(datos, tamano * cantidad);
    return tamano * cantidad;
}

// These names must match the keys of kFallas in servidor_fallas.cpp, which turns them back into
// Falla values.
const char* NombreFalla(Falla falla)
{
    switch (falla) {
    case Falla::NoEncontrado:
        return "404";
    case Falla::ErrorInterno:
        return "500";
    case Falla::Detenida:
        return "detenida";
    case Falla::DetenidaAMedias:
        return "amedias";
    case Falla::Cortada:
        return "cortada";
    case Falla::Goteo:
        return "goteo";
    case Falla::Ninguna:
        break;
    }
    return "ninguna";
}

} // namespace

ServidorSitio::ServidorSitio(std::string carpeta)
{
    // id_ is still empty here, so this request carries an empty id, which the control server's
    // "nuevo" order does not read.
    id_ = Pedir("nuevo", {{"carpeta", RutaLinux(carpeta)}});
}

ServidorSitio::~ServidorSitio()
{
    Pedir("borrar");
}

std::string ServidorSitio::Pedir(const std::string& orden,
                                 const std::vector<std::pair<std::string, std::string>>& datos) const
{
    const char* control = std::getenv("ABISORA_CONTROL");
    if (!control)
        return {};
    CURL* curl = curl_easy_init();
    if (!curl)
        return {};
    // Only the values are escaped; the parameter names are fixed text written in this file.
    std::string direccion = std::string(control) + "/" + orden + "?id=" + id_;
    for (const auto& [nombre, valor] : datos) {
        char* escapado = curl_easy_escape(curl, valor.c_str(), static_cast<int>(valor.size()));
        direccion += "&" + nombre + "=" + escapado;
        curl_free(escapado);
    }
    std::string respuesta;
    curl_easy_setopt(curl, CURLOPT_URL, direccion.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // With FAILONERROR an HTTP error status, such as the 404 the control server sends for an
    // unknown id, ends as a libcurl error, so Pedir returns "".
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 180L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Guardar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &respuesta);
    const CURLcode codigo = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    return codigo == CURLE_OK ? respuesta : std::string();
}

int ServidorSitio::Iniciar(int puerto)
{
    // A failed request gives "", which atoi reads as 0, so 0 here means no port was opened.
    puerto_ = std::atoi(Pedir("iniciar", {{"puerto", std::to_string(puerto)}}).c_str());
    return puerto_;
}

void ServidorSitio::Detener()
{
    Pedir("detener");
}

bool ServidorSitio::Activo() const
{
    return Pedir("activo") == "1";
}

std::string ServidorSitio::Direccion() const
{
    return "http://127.0.0.1:" + std::to_string(puerto_);
}

void ServidorSitio::PonerFalla(const std::string& ruta, Falla falla)
{
    Pedir("falla", {{"ruta", ruta}, {"falla", NombreFalla(falla)}});
}

void ServidorSitio::QuitarFallas()
{
    Pedir("quitarfallas");
}

void ServidorSitio::PonerRetardo(std::chrono::milliseconds retardo)
{
    Pedir("retardo", {{"ms", std::to_string(retardo.count())}});
}

void ServidorSitio::PonerGoteo(std::size_t bytes, std::chrono::milliseconds pausa, bool todas)
{
    Pedir("goteo", {{"bytes", std::to_string(bytes)},
                    {"ms", std::to_string(pausa.count())},
                    {"todas", todas ? "1" : "0"}});
}

std::vector<std::string> ServidorSitio::Pedidos() const
{
    std::vector<std::string> pedidos;
    // The control server ends each request line with "\n", so each line read here is one request.
    std::istringstream lineas(Pedir("pedidos"));
    for (std::string linea; std::getline(lineas, linea);)
        pedidos.push_back(linea);
    return pedidos;
}

void ServidorSitio::BorrarPedidos()
{
    Pedir("borrarpedidos");
}

int ServidorSitio::Conexiones() const
{
    return std::atoi(Pedir("conexiones").c_str());
}

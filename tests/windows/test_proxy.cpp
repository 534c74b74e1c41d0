// The system's proxy: with the program's own proxy off, each fetch goes the way the user's Internet
// Settings give for its address (a fixed proxy and its bypass list, or an automatic configuration
// script), and directly when none applies. The proxy is a second site server on this machine that
// logs the requests it gets; the sites asked for do not resolve, so only a proxy can carry them.
#include "Comun.h"

#include "ServidorSitio.h"
#include "common/Entorno.h"
#include "platform/internet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

using namespace platform;

namespace {

const char* const kAjustesInternet = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The binary record that Internet Options keeps for the connection (and that WinHTTP reads): flags 1
// direct, 2 fixed proxy, 4 automatic configuration script, 8 automatic detection.
QByteArray Registro(std::uint32_t banderas, const QByteArray& proxy, const QByteArray& excepciones,
                    const QByteArray& script)
{
    QByteArray datos;
    auto numero = [&](std::uint32_t n) {
        for (int i = 0; i < 4; ++i)
            datos.append(char((n >> (8 * i)) & 0xFF));
    };
    numero(0x46);
    numero(1);
    numero(banderas);
    for (const QByteArray* texto : {&proxy, &excepciones, &script}) {
        numero(std::uint32_t(texto->size()));
        datos.append(*texto);
    }
    datos.append(QByteArray(32, '\0'));
    return datos;
}

struct Ajustes
{
    std::optional<DWORD> proxyEnable; // the values of the Internet Settings key; absent when not given
    QString proxyServer;
    QString proxyOverride;
    QString autoConfigUrl;
    QByteArray registro; // DefaultConnectionSettings; direct with no detection when empty
};

void PonerAjustes(const Ajustes& a)
{
    HKEY llave = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kAjustesInternet, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                &llave, nullptr),
              ERROR_SUCCESS);
    for (const char* valor : {"ProxyEnable", "ProxyServer", "ProxyOverride", "AutoConfigURL"})
        ::RegDeleteValueA(llave, valor);
    if (a.proxyEnable)
        ::RegSetValueExA(llave, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*a.proxyEnable),
                         sizeof(DWORD));
    const std::pair<const char*, QString> textos[] = {{"ProxyServer", a.proxyServer},
                                                      {"ProxyOverride", a.proxyOverride},
                                                      {"AutoConfigURL", a.autoConfigUrl}};
    for (const auto& [nombre, texto] : textos) {
        if (texto.isEmpty())
            continue;
        const QByteArray ansi = texto.toLocal8Bit();
        ::RegSetValueExA(llave, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(ansi.constData()),
                         DWORD(ansi.size() + 1));
    }
    HKEY conexiones = nullptr;
    ASSERT_EQ(
        ::RegCreateKeyExA(llave, "Connections", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &conexiones, nullptr),
        ERROR_SUCCESS);
    const QByteArray registro = a.registro.isEmpty() ? Registro(1, {}, {}, {}) : a.registro;
    ::RegSetValueExA(conexiones, "DefaultConnectionSettings", 0, REG_BINARY,
                     reinterpret_cast<const BYTE*>(registro.constData()), DWORD(registro.size()));
    ::RegCloseKey(conexiones);
    ::RegCloseKey(llave);
}

class ProxySistema : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ABISORA_CONTROL"))
            GTEST_SKIP() << "no control server (run through unidades.sh)";
        proxy.emplace(carpetaProxy.path().toStdString());
        ASSERT_NE(proxy->Iniciar(), 0);
        AjustesDescarga ajustes;
        ajustes.segundosConexion = 5;
        ajustes.segundosSinDatos = 2;
        FijarAjustesDescarga(ajustes);
    }
    void TearDown() override
    {
        PonerAjustes({});
        FijarAjustesDescarga(AjustesDescarga());
        CerrarConexionesDescarga();
    }
    QString Proxy() const { return QStringLiteral("127.0.0.1:%1").arg(proxy->Puerto()); }
    // A port on this machine that refuses connections.
    QString ProxyCerrado()
    {
        ServidorSitio cerrado(carpetaProxy.path().toStdString());
        const int puerto = cerrado.Iniciar();
        cerrado.Detener();
        return QStringLiteral("127.0.0.1:%1").arg(puerto);
    }
    ResultadoDescarga Bajar(const QString& direccion)
    {
        return InternetDelSistema().Descargar(direccion, carpeta.path() + QStringLiteral("/a.jpg"));
    }

    QTemporaryDir carpeta;
    QTemporaryDir carpetaProxy;
    std::optional<ServidorSitio> proxy;
};

// The proxy answers an address it is asked to carry with 404 (it serves no other site); a direct
// fetch of a name that does not resolve finds no connection.
struct Caso
{
    const char* nombre;
    Ajustes ajustes;
    const char* direccion;
    bool porProxy;
};

TEST_F(ProxySistema, FixedProxyAndItsBypassListAsInternetOptionsKeepThem)
{
    const QString p = Proxy();
    const QByteArray a = p.toLatin1();
    const Caso casos[] = {
        {"values: fixed proxy", {1, p, {}, {}, {}}, "http://sitio.invalid/a.jpg", true},
        {"values: proxy per scheme",
         {1, "ftp=127.0.0.1:1;http=" + p, {}, {}, {}},
         "http://sitio.invalid/a.jpg",
         true},
        {"values: other scheme only", {1, "ftp=" + p, {}, {}, {}}, "http://sitio.invalid/a.jpg", false},
        {"values: bypass by pattern",
         {1, p, "otro.example;*.INVALID", {}, {}},
         "http://sitio.invalid/a.jpg",
         false},
        {"values: pattern with port",
         {1, p, "sitio.invalid:8080", {}, {}},
         "http://sitio.invalid:8080/a.jpg",
         false},
        {"values: other port", {1, p, "sitio.invalid:8080", {}, {}}, "http://sitio.invalid/a.jpg", true},
        {"values: <local>, plain name", {1, p, "<local>", {}, {}}, "http://sitio/a.jpg", false},
        {"values: <local>, dotted name", {1, p, "<local>", {}, {}}, "http://sitio.invalid/a.jpg", true},
        {"values: switched off", {0, p, {}, {}, {}}, "http://sitio.invalid/a.jpg", false},
        {"nothing set", {}, "http://sitio.invalid/a.jpg", false},
        {"record: fixed proxy",
         {std::nullopt, {}, {}, {}, Registro(3, a, {}, {})},
         "http://sitio.invalid/a.jpg",
         true},
        {"record: bypass",
         {std::nullopt, {}, {}, {}, Registro(3, a, "*.invalid", {})},
         "http://sitio.invalid/a.jpg",
         false},
        {"record: proxy not ticked",
         {std::nullopt, {}, {}, {}, Registro(1, a, {}, {})},
         "http://sitio.invalid/a.jpg",
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PonerAjustes(caso.ajustes);
        proxy->BorrarPedidos();
        const ResultadoDescarga r = Bajar(QString::fromLatin1(caso.direccion));
        const std::vector<std::string> pedidos = proxy->Pedidos();
        if (caso.porProxy) {
            EXPECT_EQ(r, ResultadoDescarga::ErrorServidor);
            EXPECT_EQ(pedidos, std::vector<std::string>{caso.direccion});
        } else {
            EXPECT_EQ(r, ResultadoDescarga::SinConexion);
            EXPECT_TRUE(pedidos.empty());
        }
        EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The program's own proxy, when switched on, carries every fetch whatever Windows says; this
// machine's own servers are reached directly whatever the settings.
TEST_F(ProxySistema, OwnProxyAndThisMachineGoTheirOwnWay)
{
    PonerAjustes({1, Proxy(), {}, {}, {}});
    QTemporaryDir otraCarpeta;
    ServidorSitio propio(otraCarpeta.path().toStdString());
    ASSERT_NE(propio.Iniciar(), 0);
    AjustesDescarga ajustes = AjustesDescargaActuales();
    ajustes.usarProxy = true;
    ajustes.proxyNombre = QStringLiteral("127.0.0.1");
    ajustes.proxyPuerto = propio.Puerto();
    FijarAjustesDescarga(ajustes);
    EXPECT_EQ(Bajar(QStringLiteral("http://sitio.invalid/a.jpg")), ResultadoDescarga::ErrorServidor);
    EXPECT_EQ(propio.Pedidos(), std::vector<std::string>{"http://sitio.invalid/a.jpg"});
    EXPECT_TRUE(proxy->Pedidos().empty());

    ajustes.usarProxy = false;
    FijarAjustesDescarga(ajustes);
    EscribirArchivo(otraCarpeta.path() + QStringLiteral("/b.jpg"), "foto");
    EXPECT_EQ(Bajar(QString::fromStdString(propio.Direccion()) + QStringLiteral("/b.jpg")),
              ResultadoDescarga::Completa);
    EXPECT_TRUE(proxy->Pedidos().empty());
    EXPECT_EQ(LeerArchivo(carpeta.path() + QStringLiteral("/a.jpg")), "foto");
    // The kept connections closed first, so that the server stops without waiting for them.
    CerrarConexionesDescarga();
}

// An automatic configuration script decides per address; a script that cannot be had leaves the fixed
// proxy, or else a direct fetch; a refusing proxy fails the fetch quickly and leaves no file.
TEST_F(ProxySistema, AutomaticScriptAndRefusingProxies)
{
    const QString cerrado = ProxyCerrado();
    const QString pac = QStringLiteral("function FindProxyForURL(url, host) {\n"
                                       "  if (shExpMatch(host, \"*.directo.invalid\")) return \"DIRECT\";\n"
                                       "  if (shExpMatch(host, \"*.cerrado.invalid\")) return \"PROXY %1\";\n"
                                       "  return \"PROXY %2\";\n"
                                       "}\n")
                            .arg(cerrado, Proxy());
    EscribirArchivo(carpetaProxy.path() + QStringLiteral("/proxy.pac"), pac.toLatin1());
    const QByteArray script = QStringLiteral("http://127.0.0.1:%1/proxy.pac").arg(proxy->Puerto()).toLatin1();
    const QByteArray sinScript =
        QStringLiteral("http://127.0.0.1:%1/no-esta.pac").arg(proxy->Puerto()).toLatin1();
    struct CasoScript
    {
        const char* nombre;
        QByteArray registro;
        const char* direccion;
        ResultadoDescarga esperado;
        bool porProxy;
    } casos[] = {
        {"script: proxy", Registro(5, {}, {}, script), "http://sitio.invalid/a.jpg",
         ResultadoDescarga::ErrorServidor, true},
        {"script: direct", Registro(5, {}, {}, script), "http://www.directo.invalid/a.jpg",
         ResultadoDescarga::SinConexion, false},
        {"script: a refusing proxy", Registro(5, {}, {}, script), "http://www.cerrado.invalid/a.jpg",
         ResultadoDescarga::SinConexion, false},
        // Wine's default: detection on beside the script; WinHTTP refuses the two asked together.
        {"script with detection on: proxy", Registro(13, {}, {}, script), "http://sitio.invalid/a.jpg",
         ResultadoDescarga::ErrorServidor, true},
        {"script missing: the fixed proxy", Registro(7, Proxy().toLatin1(), {}, sinScript),
         "http://sitio.invalid/a.jpg", ResultadoDescarga::ErrorServidor, true},
        {"script missing, no fixed proxy: direct", Registro(5, {}, {}, sinScript),
         "http://sitio.invalid/a.jpg", ResultadoDescarga::SinConexion, false},
        {"fixed proxy refusing", Registro(3, cerrado.toLatin1(), {}, {}), "http://sitio.invalid/a.jpg",
         ResultadoDescarga::SinConexion, false},
    };
    for (const CasoScript& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        PonerAjustes({std::nullopt, {}, {}, {}, caso.registro});
        proxy->BorrarPedidos();
        QElapsedTimer reloj;
        reloj.start();
        EXPECT_EQ(Bajar(QString::fromLatin1(caso.direccion)), caso.esperado);
        EXPECT_LT(reloj.elapsed(), 15000);
        std::vector<std::string> alProxy;
        for (const std::string& p : proxy->Pedidos())
            if (p.find(".pac") == std::string::npos)
                alProxy.push_back(p);
        EXPECT_EQ(alProxy,
                  caso.porProxy ? std::vector<std::string>{caso.direccion} : std::vector<std::string>{});
        EXPECT_TRUE(QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

} // namespace

// The system's proxy on Windows: the user's Internet Settings, read through WinHTTP (which cannot share a
// file with WinINet's header).
#include "platform/descarga_curl.h"
#include "platform/settings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <windows.h>

#include <winhttp.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A text that WinHTTP allocated, freed with GlobalFree.
QString TomarTexto(LPWSTR texto)
{
    if (!texto)
        return {};
    const QString resultado = QString::fromWCharArray(texto);
    ::GlobalFree(texto);
    return resultado;
}

// The user's Internet Settings as WinHTTP reports them. The fixed proxy is also read from the values
// ProxyEnable, ProxyServer and ProxyOverride of the same key, which Windows keeps beside its binary
// record and which scripts and older programs set alone: when ProxyEnable is there, they decide.
struct ConfiguracionProxy
{
    bool deteccionAutomatica = false;
    QString script; // the automatic configuration script's address
    QString fijo;   // "host:port" or "http=host:port;https=..."
    QString excepciones;
};

ConfiguracionProxy LeerConfiguracionProxy()
{
    ConfiguracionProxy c;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG ie = {};
    if (::WinHttpGetIEProxyConfigForCurrentUser(&ie)) {
        c.deteccionAutomatica = ie.fAutoDetect;
        c.script = TomarTexto(ie.lpszAutoConfigUrl);
        c.fijo = TomarTexto(ie.lpszProxy);
        c.excepciones = TomarTexto(ie.lpszProxyBypass);
    }
    const QString clave = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings");
    const ValorGuardado activo = LeerValor(Ambito::Usuario, clave, QStringLiteral("ProxyEnable"));
    if (activo.tipo == TipoValor::Numero) {
        c.fijo.clear();
        c.excepciones.clear();
        if (activo.texto != QLatin1String("0")) {
            c.fijo = LeerValor(Ambito::Usuario, clave, QStringLiteral("ProxyServer")).texto.trimmed();
            c.excepciones = LeerValor(Ambito::Usuario, clave, QStringLiteral("ProxyOverride")).texto;
        }
    }
    if (c.script.isEmpty())
        c.script = LeerValor(Ambito::Usuario, clave, QStringLiteral("AutoConfigURL")).texto.trimmed();
    return c;
}

// True when `host` (and `puerto`) matches an entry of a bypass list: entries separated by ";" or
// blanks, "*" for any run of characters, an optional scheme and port, and "<local>" for every name
// without a dot.
bool EnExcepciones(const QString& excepciones, const QString& host, int puerto)
{
    static const QRegularExpression separadores(QStringLiteral("[;\\s]+"));
    for (QString entrada : excepciones.split(separadores, Qt::SkipEmptyParts)) {
        if (entrada.compare(QLatin1String("<local>"), Qt::CaseInsensitive) == 0) {
            if (!host.contains(QLatin1Char('.')) && !host.contains(QLatin1Char(':')))
                return true;
            continue;
        }
        if (const qsizetype esquema = entrada.indexOf(QLatin1String("://")); esquema >= 0)
            entrada = entrada.mid(esquema + 3);
        // An entry with a port ("name:8080") matches the address with its port.
        static const QRegularExpression conPuerto(QStringLiteral("^[^:]*:(\\d+|\\*)$"));
        QString nombre = host;
        if (conPuerto.match(entrada).hasMatch())
            nombre += QLatin1Char(':') + QString::number(puerto);
        // "*" stands for any run of characters, every other character for itself.
        QStringList partes = entrada.split(QLatin1Char('*'));
        for (QString& parte : partes)
            parte = QRegularExpression::escape(parte);
        const QRegularExpression patron(
            QRegularExpression::anchoredPattern(partes.join(QStringLiteral(".*"))),
            QRegularExpression::CaseInsensitiveOption);
        if (patron.match(nombre).hasMatch())
            return true;
    }
    return false;
}

// The proxies of a WinHTTP proxy list for `esquema`: entries separated by ";" or blanks, each
// "host:port", "scheme=host:port" (for that scheme only; "socks=" for every scheme without its own),
// or DIRECT. Empty when none applies.
std::vector<QByteArray> ProxiesDeLista(const QString& lista, const QString& esquema)
{
    static const QRegularExpression separadores(QStringLiteral("[;\\s]+"));
    std::vector<QByteArray> generales;
    std::vector<QByteArray> propios;
    std::vector<QByteArray> socks;
    for (const QString& entrada : lista.split(separadores, Qt::SkipEmptyParts)) {
        if (entrada.compare(QLatin1String("DIRECT"), Qt::CaseInsensitive) == 0) {
            generales.emplace_back();
            continue;
        }
        const qsizetype igual = entrada.indexOf(QLatin1Char('='));
        if (igual < 0) {
            generales.push_back(entrada.toUtf8());
            continue;
        }
        const QString para = entrada.left(igual).trimmed();
        const QString proxy = entrada.mid(igual + 1).trimmed();
        if (proxy.isEmpty())
            continue;
        if (para.compare(esquema, Qt::CaseInsensitive) == 0)
            propios.push_back(proxy.toUtf8());
        else if (para.compare(QLatin1String("socks"), Qt::CaseInsensitive) == 0)
            socks.push_back("socks4://" + proxy.toUtf8());
    }
    if (!propios.empty())
        return propios;
    if (!generales.empty())
        return generales;
    return socks;
}

// The automatic configuration (script or detection) asked through one WinHTTP session kept for the
// process, which keeps the script between questions. A configuration that failed once is not asked
// again in this process: detection that finds nothing takes a while each time. The session lives until
// the process ends and is never closed: closing it while the process exits races WinHTTP's own
// threads, and the system frees it with the process anyway.
class ProxyAutomatico
{
public:
    // The proxy list for `direccion`; no value when the configuration could not be had. Some versions
    // of WinHTTP refuse the question that asks for the script and detection together (Wine answers it
    // with ERROR_INVALID_PARAMETER): then the script is asked alone, and then detection alone.
    std::optional<QString> Preguntar(const ConfiguracionProxy& c, const QString& direccion)
    {
        std::lock_guard<std::mutex> candado(mutex_);
        if (!sesion_) {
            sesion_ = ::WinHttpOpen(L"Halvex", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0);
            if (!sesion_)
                return std::nullopt;
            // Fetching the script is bounded as every fetch is.
            ::WinHttpSetTimeouts(sesion_, 5000, 10000, 10000, 10000);
        }
        const bool conScript = !c.script.isEmpty();
        std::vector<std::pair<bool, bool>> intentos{{conScript, c.deteccionAutomatica}};
        if (conScript && c.deteccionAutomatica)
            intentos.insert(intentos.end(), {{true, false}, {false, true}});
        for (const auto& [script, deteccion] : intentos) {
            const QString clave = QString::number(deteccion) + (script ? c.script : QString());
            if (fallidas_.count(clave))
                continue;
            if (std::optional<QString> lista =
                    UnaPregunta(script ? c.script : QString(), deteccion, direccion))
                return lista;
            fallidas_[clave] = true;
        }
        return std::nullopt;
    }

private:
    std::optional<QString> UnaPregunta(const QString& script, bool deteccion, const QString& direccion)
    {
        WINHTTP_AUTOPROXY_OPTIONS opciones = {};
        const std::wstring direccionScript = script.toStdWString();
        if (!script.isEmpty()) {
            opciones.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
            opciones.lpszAutoConfigUrl = direccionScript.c_str();
        }
        if (deteccion) {
            opciones.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
            opciones.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
        }
        opciones.fAutoLogonIfChallenged = TRUE;
        WINHTTP_PROXY_INFO info = {};
        const std::wstring url = direccion.toStdWString();
        if (!::WinHttpGetProxyForUrl(sesion_, url.c_str(), &opciones, &info))
            return std::nullopt;
        const QString proxy = TomarTexto(info.lpszProxy);
        TomarTexto(info.lpszProxyBypass);
        if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY)
            return QString();
        return proxy;
    }

    std::mutex mutex_;
    HINTERNET sesion_ = nullptr;
    std::map<QString, bool> fallidas_;
};

} // namespace

// The way Windows gives for an address, as its own programs take it: the automatic configuration
// first (script, detection); when it gives nothing, the fixed proxy unless the address is in its
// bypass list; else direct. This machine's own servers are always reached directly. When what
// Windows gives ends in DIRECT, a fetch whose proxies all refuse goes direct.
std::optional<std::vector<QByteArray>> ProxiesDelSistema(const QString& direccion)
{
    const QUrl url(direccion);
    const QString esquema = url.scheme().toLower();
    if (EsEsteEquipo(url.host()))
        return std::vector<QByteArray>{QByteArray()};
    const ConfiguracionProxy c = LeerConfiguracionProxy();
    if (c.deteccionAutomatica || !c.script.isEmpty()) {
        static ProxyAutomatico* const automatico = new ProxyAutomatico;
        if (const std::optional<QString> lista = automatico->Preguntar(c, direccion)) {
            std::vector<QByteArray> proxies = ProxiesDeLista(*lista, esquema);
            if (proxies.empty())
                proxies.emplace_back();
            return proxies;
        }
    }
    if (!c.fijo.isEmpty() &&
        !EnExcepciones(c.excepciones, url.host(), url.port(esquema == QLatin1String("https") ? 443 : 80))) {
        std::vector<QByteArray> proxies = ProxiesDeLista(c.fijo, esquema);
        if (!proxies.empty())
            return proxies;
    }
    return std::vector<QByteArray>{QByteArray()};
}

} // namespace platform

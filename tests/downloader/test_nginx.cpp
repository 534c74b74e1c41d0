// Halvex.exe against nginx, the web server school sites commonly run on: HTTPS with certificates of
// every kind, redirects of every kind, a proxy that asks for a password, and compressed pages. Each
// case runs the real program ("/s /n") and checks its exit status, what it says on the standard error,
// and what it leaves in the files folder.
#include "Sitio.h"
#include "platform/settings.h"
#include "shared/Catalogo.h"
#include "shared/wSSaver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kHalvex = QStringLiteral(ABISORA_BIN_DIR "/Halvex.exe");
const QString kCertificados = QStringLiteral(ABISORA_SOURCE_DIR "/tests/downloader/certificados");

// A port on 127.0.0.1 that nothing listens on now.
int PuertoLibre()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t largo = sizeof direccion;
    int puerto = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&direccion), &largo) == 0)
        puerto = ntohs(direccion.sin_port);
    ::close(fd);
    return puerto;
}

bool Escucha(int puerto)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    direccion.sin_port = htons(static_cast<uint16_t>(puerto));
    const bool conecta = ::connect(fd, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion) == 0;
    ::close(fd);
    return conecta;
}

// nginx serving one folder on several ports of 127.0.0.1, one way of behaving on each.
class Nginx
{
public:
    // The ways, by name: the site over plain HTTP and over HTTPS with each certificate, and addresses
    // that only redirect or only refuse.
    // `otro` is one more server's body, on the way named "otro_sitio".
    Nginx(const QString& sitio, const QString& carpeta, const QString& otroSitio = {}) : carpeta_(carpeta)
    {
        for (const char* nombre : {"http", "https", "vencido", "otro", "propio", "https_a_http",
                                   "http_a_https", "bucle", "ftp", "proxy_clave", "otro_sitio"})
            puertos_[nombre] = PuertoLibre();
        auto tls = [](const char* nombre) {
            return QStringLiteral("ssl_certificate %1/%2.pem; ssl_certificate_key %1/%2.key;")
                .arg(kCertificados, QLatin1String(nombre));
        };
        auto servidor = [&](const char* nombre, bool ssl, const QString& cuerpo) {
            return QStringLiteral("server { listen 127.0.0.1:%1%2; %3 }\n")
                .arg(puertos_[nombre])
                .arg(ssl ? QStringLiteral(" ssl") : QString(), cuerpo);
        };
        const QString raiz = QStringLiteral("root %1;").arg(sitio);
        QString servidores;
        servidores += servidor("http", false, raiz);
        servidores += servidor("https", true, tls("sitio") + raiz);
        servidores += servidor("vencido", true, tls("vencido") + raiz);
        servidores += servidor("otro", true, tls("otro") + raiz);
        servidores += servidor("propio", true, tls("propio") + raiz);
        servidores +=
            servidor("https_a_http", true,
                     tls("sitio") +
                         QStringLiteral("return 301 http://localhost:%1$request_uri;").arg(puertos_["http"]));
        servidores +=
            servidor("http_a_https", false,
                     QStringLiteral("return 301 https://localhost:%1$request_uri;").arg(puertos_["https"]));
        servidores +=
            servidor("bucle", false,
                     QStringLiteral("return 302 http://localhost:%1$request_uri;").arg(puertos_["bucle"]));
        servidores += servidor("ftp", false, QStringLiteral("return 302 ftp://localhost$request_uri;"));
        servidores +=
            servidor("proxy_clave", false,
                     QStringLiteral("add_header Proxy-Authenticate 'Basic realm=\"escuela\"' always; "
                                    "return 407;"));
        if (!otroSitio.isEmpty())
            servidores += servidor("otro_sitio", false, otroSitio);
        const QString conf =
            QStringLiteral("%1 worker_processes 1; pid %2/nginx.pid; daemon off;\n"
                           "events { worker_connections 64; }\n"
                           "http { access_log %2/acceso.log; client_body_temp_path %2/cuerpos;\n"
                           "  proxy_temp_path %2/p; fastcgi_temp_path %2/f; uwsgi_temp_path %2/u; "
                           "scgi_temp_path %2/s;\n"
                           "  types { text/html htm; image/jpeg jpg; image/gif gif; }\n"
                           "  gzip on; gzip_min_length 1;\n"
                           "%3}\n")
                // Started by root, nginx's workers would otherwise read the site as "nobody".
                .arg(::geteuid() == 0 ? QStringLiteral("user root;") : QString(), carpeta, servidores);
        QFile archivo(carpeta + QStringLiteral("/nginx.conf"));
        if (!archivo.open(QIODevice::WriteOnly) || archivo.write(conf.toUtf8()) < 0)
            return;
        archivo.close();
        proceso_.setProcessChannelMode(QProcess::MergedChannels);
        proceso_.start(QStringLiteral("/usr/sbin/nginx"),
                       {QStringLiteral("-p"), carpeta, QStringLiteral("-e"),
                        carpeta + QStringLiteral("/error.log"), QStringLiteral("-c"), archivo.fileName()});
        proceso_.waitForStarted(10000);
        for (int i = 0; i < 100 && proceso_.state() == QProcess::Running && !Escucha(puertos_["proxy_clave"]);
             ++i)
            QThread::msleep(50);
    }
    ~Nginx()
    {
        proceso_.terminate();
        if (!proceso_.waitForFinished(5000))
            proceso_.kill();
        proceso_.waitForFinished();
    }

    bool Activo() const
    {
        return proceso_.state() == QProcess::Running && Escucha(puertos_.at("proxy_clave"));
    }
    int Puerto(const char* nombre) const { return puertos_.at(nombre); }
    // What nginx said, for a test that fails to start it.
    QString Salida()
    {
        QFile registro(carpeta_ + QStringLiteral("/error.log"));
        registro.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(proceso_.readAll() + registro.readAll());
    }

private:
    QString carpeta_;
    std::map<std::string, int> puertos_;
    QProcess proceso_;
};

struct CasoNginx
{
    const char* nombre;
    const char* sitio;   // the way of nginx that SitioWeb names
    bool cifrado;        // https://localhost, else http://localhost
    const char* proxy;   // the way used as the program's own proxy, or null
    const char* entorno; // the variable naming the test authority's certificate, or null
    int estado;          // the exit status
    const char* motivo;  // what the program says on the standard error, or null
};
void PrintTo(const CasoNginx& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class HalvexNginx : public ::testing::TestWithParam<CasoNginx>
{
protected:
    static QString Hoy() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

    PruebaDescargador prueba;
    QTemporaryDir carpetaNginx;
};

// The same files as the site, whole.
void CacheEsCopiaDelSitio(const PruebaDescargador& prueba)
{
    const QStringList archivos = ArchivosBajo(prueba.archivos);
    EXPECT_GT(archivos.size(), 10);
    for (const QString& archivo : archivos) {
        if (archivo == QLatin1String("Abisora.ini"))
            continue;
        QFile copia(prueba.EnArchivos(archivo));
        QFile original(prueba.sitio + QLatin1Char('/') + archivo);
        ASSERT_TRUE(copia.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly))
            << archivo.toStdString();
        EXPECT_EQ(copia.readAll(), original.readAll()) << archivo.toStdString();
    }
}

TEST_P(HalvexNginx, EachWayTheSiteAnswersHasItsOwnOutcome)
{
    const CasoNginx& caso = GetParam();
    if (!QFile::exists(QStringLiteral("/usr/sbin/nginx")))
        GTEST_SKIP() << "nginx is not installed (Debian package nginx)";
    Nginx nginx(prueba.sitio, carpetaNginx.path());
    ASSERT_TRUE(nginx.Activo()) << nginx.Salida().toStdString();

    using platform::Ambito;
    const QString sitio = QStringLiteral("%1://localhost:%2")
                              .arg(caso.cifrado ? QStringLiteral("https") : QStringLiteral("http"))
                              .arg(nginx.Puerto(caso.sitio));
    platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                          prueba.archivos);
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"), sitio);
    if (caso.proxy) {
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("Proxy"),
                              QStringLiteral("TRUE"));
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("ProxyName"),
                              QStringLiteral("127.0.0.1"));
        platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("ProxyPort"),
                              QString::number(nginx.Puerto(caso.proxy)));
    }
    QProcessEnvironment entorno = prueba.entorno.Proceso();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* variable : {"CURL_CA_BUNDLE", "SSL_CERT_FILE", "http_proxy", "https_proxy", "all_proxy"})
        entorno.remove(QLatin1String(variable));
    if (caso.entorno)
        entorno.insert(QLatin1String(caso.entorno), kCertificados + QStringLiteral("/autoridad.pem"));
    QProcess halvex;
    halvex.setProcessEnvironment(entorno);
    halvex.setWorkingDirectory(prueba.archivos);
    halvex.start(kHalvex, {QStringLiteral("/s"), QStringLiteral("/n")});
    ASSERT_TRUE(halvex.waitForFinished(60000));
    ASSERT_EQ(halvex.exitStatus(), QProcess::NormalExit);
    const QString error = QString::fromUtf8(halvex.readAllStandardError());
    EXPECT_EQ(halvex.exitCode(), caso.estado) << error.toStdString();

    if (caso.estado == 0) {
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        CacheEsCopiaDelSitio(prueba);
        EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_DL_Exitoso), Hoy());
        return;
    }
    EXPECT_EQ(error.trimmed(), QStringLiteral("Halvex: ") + QString::fromUtf8(caso.motivo));
    // A run that reached nothing: a fruitless day, nothing else, and no file but the catalogue.
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_DL_Inutil), Hoy());
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado), "");
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_DL_Exitoso), "");
    const QStringList archivos = ArchivosBajo(prueba.archivos);
    EXPECT_EQ(archivos, QStringList{QStringLiteral("Abisora.ini")});
}

const CasoNginx kCasosNginx[] = {
    {"PlainHttp", "http", false, nullptr, nullptr, 0, nullptr},
    {"HttpsWithTheAuthorityInCurlCaBundle", "https", true, nullptr, "CURL_CA_BUNDLE", 0, nullptr},
    {"HttpsWithTheAuthorityInSslCertFile", "https", true, nullptr, "SSL_CERT_FILE", 0, nullptr},
    {"HttpRedirectedToHttpsIsFollowed", "http_a_https", false, nullptr, "CURL_CA_BUNDLE", 0, nullptr},
    {"AuthorityNotTrusted", "https", true, nullptr, nullptr, 3, "Certificado del sitio no confiable"},
    {"SelfSignedCertificate", "propio", true, nullptr, "CURL_CA_BUNDLE", 3,
     "Certificado del sitio no confiable"},
    {"ExpiredCertificate", "vencido", true, nullptr, "CURL_CA_BUNDLE", 4, "Certificado del sitio vencido"},
    {"CertificateForAnotherHost", "otro", true, nullptr, "CURL_CA_BUNDLE", 5, "Certificado de otro sitio"},
    {"ProxyAsksForAPassword", "http", false, "proxy_clave", nullptr, 6, "El proxy pide usuario y clave"},
    {"RedirectLoop", "bucle", false, nullptr, nullptr, 7, "Demasiadas redirecciones"},
    {"RedirectToFtp", "ftp", false, nullptr, nullptr, 8, "Redirección a otro protocolo"},
    {"HttpsRedirectedToHttpIsRefused", "https_a_http", true, nullptr, "CURL_CA_BUNDLE", 9,
     "Redirección a HTTP rechazada"},
};
INSTANTIATE_TEST_SUITE_P(Nginx, HalvexNginx, ::testing::ValuesIn(kCasosNginx),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A picture whose name is longer than the files folder's file system takes (255 bytes here) is sent by
// the site, but cannot be stored under that name: it is only a missing picture of its tesvo, and the
// run goes on to the tesvos after it and ends well.
TEST(HalvexNginxNombres, ANameTheFolderCannotHoldIsOnlyAMissingPicture)
{
    if (!QFile::exists(QStringLiteral("/usr/sbin/nginx")))
        GTEST_SKIP() << "nginx is not installed (Debian package nginx)";
    PruebaDescargador prueba{QString()};
    const QString largo = QString(300, QLatin1Char('n')) + QStringLiteral(".jpg");
    for (int n = 1; n <= 4; ++n) {
        const QString foto = n == 2 ? largo : QStringLiteral("foto%1.jpg").arg(n);
        prueba.EnSitio(Grupo(n) + QStringLiteral("/tesvo%1.htm").arg(n),
                       HtmlTesvo(QStringLiteral("Tesvo %1").arg(n), {foto}));
        if (n != 2)
            prueba.EnSitio(Grupo(n) + QLatin1Char('/') + foto, "JPG");
    }
    // The site holds the long name where its own file system can: nginx answers it from a rule.
    QTemporaryDir carpetaNginx;
    Nginx nginx(
        prueba.sitio, carpetaNginx.path(),
        QStringLiteral("root %1; location ~ \"/n{300}\\.jpg$\" { return 200 \"JPG\"; }").arg(prueba.sitio));
    ASSERT_TRUE(nginx.Activo()) << nginx.Salida().toStdString();
    using platform::Ambito;
    platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                          prueba.archivos);
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"),
                          QStringLiteral("http://localhost:%1").arg(nginx.Puerto("otro_sitio")));
    QProcessEnvironment entorno = prueba.entorno.Proceso();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess halvex;
    halvex.setProcessEnvironment(entorno);
    halvex.start(kHalvex, {QStringLiteral("/s"), QStringLiteral("/n")});
    ASSERT_TRUE(halvex.waitForFinished(60000));
    EXPECT_EQ(halvex.exitCode(), 0) << halvex.readAllStandardError().toStdString();
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado), "4");
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(prueba.ValorCatalogo(Seccion_Tesvo(static_cast<qint16>(n)), Catalogo::FaltanArchivos),
                  n == 2 ? "V" : "F")
            << n;
    EXPECT_EQ(prueba.ValorCatalogo(Seccion_Tesvo(2), Catalogo::Nombre), "Tesvo 2");
    for (const QString& archivo : ArchivosBajo(prueba.archivos))
        EXPECT_FALSE(QFileInfo(archivo).fileName().startsWith(QLatin1Char('.'))) << archivo.toStdString();
}

} // namespace

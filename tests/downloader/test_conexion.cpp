// The internet group's fetch against a local server with faults, and the downloader's connection
// management: dialling, the obtain-one-file rules, hanging up and the connection report.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "platform/descarga_curl.h"
#include "platform/internet.h"
#include "platform/settings.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using platform::ResultadoDescarga;

namespace {

// Over 3000 bytes, so the 1000-byte limit in BodyPastTheSizeLimitIsNotKept is passed.
const QByteArray kPagina = QByteArray("<html><body><h5>Pez</h5>") + QByteArray(3000, 'x') + "</body></html>";

class Descarga : public ::testing::Test
{
protected:
    // An empty site with one page; the target is in the files folder, which every test checks
    // stays free of leftovers.
    Descarga() : prueba(QString())
    {
        EscribirArchivo(prueba.sitio + QStringLiteral("/dir/pagina.htm"), kPagina);
        destino = prueba.archivos + QStringLiteral("/pagina.htm");
    }
    ResultadoDescarga Bajar(const QString& ruta = QStringLiteral("/dir/pagina.htm"))
    {
        // This uses the system's real fetch against the local server, not the fake of
        // prueba.internet; SitioWeb holds the server's address.
        return platform::InternetDelSistema().Descargar(SitioWeb + ruta, destino);
    }
    PruebaDescargador prueba;
    QString destino;
};

struct CasoFalla
{
    const char* nombre;
    Falla falla;
    ResultadoDescarga esperado;
};
void PrintTo(const CasoFalla& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class FallaDelServidor : public Descarga, public ::testing::WithParamInterface<CasoFalla>
{
};

// A failed fetch never leaves a file at the target, nor a temporary file beside it; the old file stays.
TEST_P(FallaDelServidor, LeavesTheOldFileOrNone)
{
    // The fault applies only to this path on the server.
    prueba.servidor->PonerFalla("/dir/pagina.htm", GetParam().falla);
    EXPECT_EQ(Bajar(), GetParam().esperado);
    EXPECT_FALSE(QFile::exists(destino));
    // Nothing at all in the files folder: no target and no temporary file beside it.
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList());

    // The same fault again, now with an old file in place, which must survive unchanged.
    EscribirArchivo(destino, "viejo");
    EXPECT_EQ(Bajar(), GetParam().esperado);
    EXPECT_EQ(LeerArchivo(destino), QByteArray("viejo"));
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList{QStringLiteral("pagina.htm")});
}

// The stalled case ends within the 2 s without-data limit the fixture sets.
const CasoFalla kFallas[] = {
    {"NotFound", Falla::NoEncontrado, ResultadoDescarga::ErrorServidor},
    {"ServerError", Falla::ErrorInterno, ResultadoDescarga::ErrorServidor},
    {"BodyCutShort", Falla::Cortada, ResultadoDescarga::Incompleta},
    {"StalledResponseEndsAtTheTimeOut", Falla::Detenida, ResultadoDescarga::SinRespuesta},
};
INSTANTIATE_TEST_SUITE_P(Descarga, FallaDelServidor, ::testing::ValuesIn(kFallas),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A body that trickles ends at the floor rate or at the ceiling of one fetch, whichever comes first,
// and leaves no file.
struct CasoGoteo
{
    const char* nombre;
    // The server sends this many bytes per 50 ms tick.
    std::size_t bytes; // sent every 50 ms
    int segundosMaximos;
    // The fetch must have ended within this many seconds for the case to pass.
    int segundosLimite; // the fetch must have ended by then
};
void PrintTo(const CasoGoteo& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Goteo : public Descarga, public ::testing::WithParamInterface<CasoGoteo>
{
};

TEST_P(Goteo, EndsWithinItsBoundsAndLeavesNoFile)
{
    const CasoGoteo& caso = GetParam();
    // 4 MB, so a trickle cannot finish within either case's ceiling.
    EscribirArchivo(prueba.sitio + QStringLiteral("/dir/grande.jpg"), QByteArray(4 * 1024 * 1024, 'j'));
    prueba.servidor->PonerFalla("/dir/grande.jpg", Falla::Goteo);
    prueba.servidor->PonerGoteo(caso.bytes, std::chrono::milliseconds(50));
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    ajustes.segundosSinDatos = 2;
    // The floor rate is 256 bytes/s, measured across the 2 s window.
    ajustes.bytesPorSegundoMinimos = 256;
    ajustes.segundosMaximos = caso.segundosMaximos;
    platform::FijarAjustesDescarga(ajustes);

    QElapsedTimer reloj;
    reloj.start();
    // Both a rate under the floor and a fetch past its ceiling end as Lenta.
    EXPECT_EQ(Bajar(QStringLiteral("/dir/grande.jpg")), ResultadoDescarga::Lenta);
    EXPECT_LT(reloj.elapsed(), caso.segundosLimite * 1000);
    // At least a second, so the fetch was not cut before the rules could apply.
    EXPECT_GE(reloj.elapsed(), 1000); // it was given its time
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList());
}

// Each limit leaves a few seconds of slack above where the fetch is expected to stop.
const CasoGoteo kGoteos[] = {
    // 2 bytes every 50 ms is 40 bytes/s, under the floor: stopped after the 2 s window.
    {"UnderTheFloorRate", 2, 300, 6},
    // 4 KB every 50 ms is 80 KB/s, over the floor, but 4 MB would take 50 s: stopped at 2 s.
    {"OverTheFloorButPastTheCeiling", 4096, 2, 5},
};
INSTANTIATE_TEST_SUITE_P(Descarga, Goteo, ::testing::ValuesIn(kGoteos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Another thread can stop a fetch that waits on a server that never answers; it stops at once.
TEST_F(Descarga, CancelStopsTheFetchInFlightAndLaterOnes)
{
    prueba.servidor->PonerFalla("/dir/pagina.htm", Falla::Detenida);
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    // 60 s without data, so within the test only the cancel can end the fetch.
    ajustes.segundosSinDatos = 60;
    platform::FijarAjustesDescarga(ajustes);
    QElapsedTimer reloj;
    // The thread waits 300 ms so the fetch is already waiting, then starts the clock just before
    // cancelling, so tardanza measures the cancel alone.
    std::thread cancelar([&] {
        QThread::msleep(300);
        reloj.start();
        platform::CancelarDescargas(true);
    });
    EXPECT_EQ(Bajar(), ResultadoDescarga::Cancelada);
    const qint64 tardanza = reloj.elapsed();
    cancelar.join();
    // The fetch must return within 100 ms of the cancel.
    EXPECT_LT(tardanza, 100);
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList());
    // With the fault gone the fetch still reports Cancelada, because cancelling stays on until it
    // is turned off.
    prueba.servidor->QuitarFallas();
    EXPECT_EQ(Bajar(), ResultadoDescarga::Cancelada);
    platform::CancelarDescargas(false);
    // Once cancelling is turned off, fetches complete again.
    EXPECT_EQ(Bajar(), ResultadoDescarga::Completa);
}

TEST_F(Descarga, CompleteFileIsPutInPlaceAndReplacesTheOldOne)
{
    EscribirArchivo(destino, "viejo");
    EXPECT_EQ(Bajar(), ResultadoDescarga::Completa);
    EXPECT_EQ(LeerArchivo(destino), kPagina);
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList{QStringLiteral("pagina.htm")});
}

TEST_F(Descarga, BackslashesInTheAddressAreSlashes)
{
    // Backslashes in the address reach the server as slashes.
    EXPECT_EQ(Bajar(QStringLiteral("\\dir\\pagina.htm")), ResultadoDescarga::Completa);
    EXPECT_EQ(prueba.Pedidos(), std::vector<std::string>{"/dir/pagina.htm"});
}

TEST_F(Descarga, BodyPastTheSizeLimitIsNotKept)
{
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    ajustes.tamanoMaximo = 1000;
    platform::FijarAjustesDescarga(ajustes);
    EXPECT_EQ(Bajar(), ResultadoDescarga::DemasiadoGrande);
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList());
}

TEST_F(Descarga, OnlyWebAddressesAreFetched)
{
    EscribirArchivo(prueba.temporal.path() + QStringLiteral("/secreto.txt"), "secreto");
    for (const QString& direccion :
         {QStringLiteral("file://") + prueba.temporal.path() + QStringLiteral("/secreto.txt"),
          QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("pagina.htm"), QString()}) {
        EXPECT_EQ(platform::InternetDelSistema().Descargar(direccion, destino),
                  ResultadoDescarga::NoPermitida)
            << direccion.toStdString();
    }
    EXPECT_FALSE(QFile::exists(destino));
}

TEST_F(Descarga, ConnectionIsReusedFromFileToFile)
{
    // Twenty 500-byte files, each filled with a different letter.
    for (int i = 0; i < 20; ++i)
        EscribirArchivo(prueba.sitio + QStringLiteral("/f%1.gif").arg(i), QByteArray(500, char('a' + i)));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(
            platform::InternetDelSistema().Descargar(SitioWeb + QStringLiteral("/f%1.gif").arg(i),
                                                     prueba.archivos + QStringLiteral("/f%1.gif").arg(i)),
            ResultadoDescarga::Completa);
    // All twenty fetches share one accepted connection, so it was kept and reused.
    EXPECT_EQ(prueba.servidor->Conexiones(), 1);
}

// ---- Connection management ----

class Conexion : public ::testing::Test
{
protected:
    // Two pictures and one page, which the tests fetch or find on disk.
    Conexion() : prueba(QString())
    {
        EscribirArchivo(prueba.sitio + QStringLiteral("/a.jpg"), "A");
        EscribirArchivo(prueba.sitio + QStringLiteral("/b.jpg"), "B");
        EscribirArchivo(prueba.sitio + QStringLiteral("/tesvo1.htm"), "<h5>T</h5>");
    }
    bool Bajar(const QString& nombre)
    {
        // The target uses '\'; PagesCountWhenOnDiskOrFetched reads the file back under '/', so
        // Bajar_Archivo takes either.
        return Bajar_Archivo(SitioWeb + QLatin1Char('/') + nombre,
                             prueba.archivos + QLatin1Char('\\') + nombre);
    }
    PruebaDescargador prueba;
};

TEST_F(Conexion, OfflineWithoutDiallingOnlyFilesOnDiskCount)
{
    Opciones.Conectarse_a_Internet = 2;
    Conectado = false;
    prueba.internet.conectado = false;
    // Only b.jpg is on disk; with no network, that is the only file that counts as obtained.
    EscribirArchivo(prueba.archivos + QStringLiteral("/b.jpg"), "B");
    EXPECT_FALSE(Bajar(QStringLiteral("a.jpg")));
    EXPECT_TRUE(Bajar(QStringLiteral("b.jpg")));
    // No dial, no online check and no fetch were made.
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 0);
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("EnLinea")), 0);
    EXPECT_TRUE(prueba.internet.descargas.isEmpty());
    EXPECT_FALSE(Marcado);
}

TEST_F(Conexion, DialsOnceWhenTheDialSucceeds)
{
    Opciones.Conectarse_a_Internet = 0;
    Conectado = false;
    prueba.internet.conectado = false;
    // The fake's dial succeeds, so the first fetch dials and the second finds the line up.
    prueba.internet.marcarConecta = true;
    EXPECT_TRUE(Bajar(QStringLiteral("a.jpg")));
    EXPECT_TRUE(Bajar(QStringLiteral("b.jpg")));
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 1);
    EXPECT_TRUE(Marcado);
    // The second hang-up does nothing: the fake records one, and Marcado is cleared after the
    // first.
    Colgar();
    Colgar();
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 1);
    EXPECT_FALSE(Marcado);
}

TEST_F(Conexion, EachFetchDialsAgainWhileTheDialFails)
{
    Opciones.Conectarse_a_Internet = 1;
    Conectado = false;
    prueba.internet.conectado = false;
    EXPECT_FALSE(Bajar(QStringLiteral("a.jpg")));
    EXPECT_FALSE(Bajar(QStringLiteral("b.jpg")));
    // Each failed fetch asked again whether the site's host was online, so two fetches make two
    // checks.
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("EnLinea 127.0.0.1")), 2);
    EXPECT_TRUE(prueba.internet.descargas.isEmpty());
    // Marcado stays set after the failed dials.
    EXPECT_TRUE(Marcado);
}

TEST_F(Conexion, ReviewNeverDialsNorFetches)
{
    // In review, nothing is dialled or fetched, whether the line is down or up.
    SoloRevisar = true;
    Conectado = false;
    prueba.internet.conectado = false;
    EXPECT_FALSE(Bajar(QStringLiteral("a.jpg")));
    Conectado = true;
    prueba.internet.conectado = true;
    EXPECT_FALSE(Bajar(QStringLiteral("b.jpg")));
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Marcar")), 0);
    EXPECT_TRUE(prueba.internet.descargas.isEmpty());
    Colgar();
    // With nothing dialled, hanging up makes no call.
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 0);
}

TEST_F(Conexion, PagesCountWhenOnDiskOrFetched)
{
    // tesvo2 on disk counts without a fetch.
    EscribirArchivo(prueba.archivos + QStringLiteral("/tesvo2.htm"), "<h5>T</h5>");
    EXPECT_TRUE(Bajar(QStringLiteral("tesvo2.htm"))); // on disk: no fetch
    EXPECT_TRUE(Bajar(QStringLiteral("tesvo1.htm")));
    // tesvo3 is neither on disk nor on the site.
    EXPECT_FALSE(Bajar(QStringLiteral("tesvo3.htm")));
    EXPECT_TRUE(Bajar(QStringLiteral("a.jpg")));
    // Pages found or fetched count, pictures do not: tesvo2 and tesvo1 make 2.
    EXPECT_EQ(CantTesvos, 2);
    // Fetches tried: tesvo1, the failed tesvo3 and a.jpg make 3; tesvo2 was never asked for.
    EXPECT_EQ(prueba.internet.descargas.size(), 3);
    EXPECT_EQ(LeerArchivo(prueba.archivos + QStringLiteral("/tesvo1.htm")), QByteArray("<h5>T</h5>"));
}

TEST_F(Conexion, SwimmerPictureAlwaysCountsAsObtained)
{
    prueba.internet.conectado = false;
    Conectado = false;
    Opciones.Conectarse_a_Internet = 2;
    // The stock picture in the files folder itself: no network at all.
    EXPECT_TRUE(Bajar_Archivo(SitioWeb + QStringLiteral("/swimmer.gif"),
                              prueba.archivos + QStringLiteral("/swimmer.gif")));
    // The stock picture in the files folder is found without asking the connection's state.
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Estado")), 0);
    // Elsewhere it counts even though it cannot be fetched.
    EXPECT_TRUE(Bajar(QStringLiteral("fotos\\swimmer.gif")));
    prueba.internet.conectado = Conectado = true;
    EXPECT_TRUE(Bajar(QStringLiteral("otro-swimmer.gif")));
    // Counted as obtained, yet no file was written.
    EXPECT_FALSE(QFile::exists(prueba.archivos + QStringLiteral("/otro-swimmer.gif")));
}

struct CasoInforme
{
    const char* nombre;
    bool conectado;
    quint32 flags;
    const char* informe;
};
void PrintTo(const CasoInforme& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Informe : public ::testing::TestWithParam<CasoInforme>
{
protected:
    // Only the fake internet is needed; the report reads its state and flags.
    InternetFalso internet;
};

TEST_P(Informe, TextsFollowTheFlagsInOrder)
{
    internet.conectado = GetParam().conectado;
    internet.flags = GetParam().flags;
    EXPECT_EQ(Informe_Conexion().toStdString(), GetParam().informe);
}

// Every case with the connection down gives the same sentence, whatever its flags. The texts for
// the set flags are joined in the order the table shows, and 127 sets all of them.
const CasoInforme kInformes[] = {
    {"NotConnected", false, 64 | 2, "You are currently not connected to the internet."},
    {"ConfiguredLan", true, 64 | 2, "Internet connection is configured.\r\nInternet connection via a LAN."},
    {"LanThroughProxy", true, 2 | 4,
     "Internet connection via a LAN, and connection is through a proxy server."},
    {"ModemOnly", true, 1, ".Internet connection via a Modem"},
    {"EveryFlag", true, 127,
     "Internet connection is configured.\r\nInternet connection via a LAN, and connection is through a proxy "
     "server.Internet connection via a ModemInternet connection is currently offline.Modem is busy with a "
     "non-Internet connection.Remote Access Services are installed on local system."},
};
INSTANTIATE_TEST_SUITE_P(Conexion, Informe, ::testing::ValuesIn(kInformes),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace

namespace {

// With Proxy on, every fetch goes through the proxy of the settings, even to a host that does not
// resolve; the proxy here is a second local server that logs the request. Its port (above 32767 as a
// rule) is stored as an older version stored it, as a signed 16-bit number.
TEST(Proxy, SettingsProxyCarriesTheFetchesWhenSwitchedOn)
{
    // An empty site; a second local server stands in as the proxy.
    PruebaDescargador prueba{QString()};
    ServidorSitio proxy(prueba.sitio.toStdString());
    // A zero return means the proxy could not start, and the test stops.
    ASSERT_NE(proxy.Iniciar(), 0);
    using platform::Ambito;
    platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"),
                          prueba.archivos);
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("Proxy"), QStringLiteral("TRUE"));
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("ProxyName"),
                          QStringLiteral("127.0.0.1"));
    // A port such as 40000 is stored as 40000 - 65536 = -25536.
    const int puerto = proxy.Puerto();
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("ProxyPort"),
                          QString::number(puerto > 32767 ? puerto - 65536 : puerto));
    // The ".invalid" top-level domain is reserved and never resolves, so only the proxy can carry
    // the fetch.
    platform::GrabarValor(Ambito::Usuario, kClaveAbisora, QStringLiteral("SitioWeb"),
                          QStringLiteral("http://sitio.invalid"));
    // Main loads the proxy settings with the rest; with /n it leaves a window waiting and returns
    // true.
    ASSERT_TRUE(Main(QStringLiteral("/n")));
    // Any result but SinConexion shows the fetch reached the proxy.
    EXPECT_NE(platform::InternetDelSistema().Descargar(SitioWeb + QStringLiteral("/a.jpg"),
                                                       prueba.archivos + QStringLiteral("/a.jpg")),
              ResultadoDescarga::SinConexion);
    // The proxy received the full address as its request target, not just the path.
    EXPECT_EQ(proxy.Pedidos(), std::vector<std::string>{"http://sitio.invalid/a.jpg"});
    // The client's connections are closed before the proxy stops, as the fixture does for its own
    // server.
    platform::CerrarConexionesDescarga();
    proxy.Detener();
}

// A site on this machine counts as reachable without a network: every way of writing a loopback
// address names this machine, and nothing else does.
TEST(EsteEquipo, LoopbackAddressesInEveryFormAndNothingElse)
{
    // Each host and whether it must count as this machine: named, dotted, short, hex, whole-number
    // and IPv6 loopback forms, against near misses.
    const std::pair<const char*, bool> casos[] = {
        {"localhost", true},   {"LocalHost", true},        {"127.0.0.1", true},        {"127.1", true},
        {"127.200.3.4", true}, {"0x7f.0.0.1", true},       {"2130706433", true},       {"::1", true},
        {"[::1]", true},       {"0:0:0:0:0:0:0:1", true},  {"::ffff:127.0.0.1", true}, {"", false},
        {"10.0.0.1", false},   {"128.0.0.1", false},       {"127.example", false},     {"::2", false},
        {"fe80::1", false},    {"kavetra.example", false}, {"127.0.0.1.5", false},     {"[::1", false},
    };
    for (const auto& [host, local] : casos)
        EXPECT_EQ(platform::EsEsteEquipo(QString::fromLatin1(host)), local) << host;
}

} // namespace

// The fetch of the Windows build, the same libcurl path as on Linux, against the project's site server
// running on this machine: a file arrives whole, and every fault leaves the file that was there before
// (or none) and no temporary file.
#include "Comun.h"

#include "common/Entorno.h"
#include "platform/internet.h"
#include "platform/system.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace platform;

namespace {

// The server's address, handed in by the script that started it (see unidades.sh).
QString Sitio()
{
    // An empty value makes SetUp skip every test of the fixture, so a run without the server
    // passes instead of failing.
    return qEnvironmentVariable("ABISORA_SITIO");
}

// The file the server sends for that path, read from disk so a fetched copy can be compared with
// it byte for byte.
QString Muestra(const char* ruta)
{
    return QStringLiteral(ABISORA_FUENTES "/sample/site/") + QLatin1String(ruta);
}

struct Caso
{
    const char* ruta; // on the site; the faults are set by unidades.sh
    ResultadoDescarga esperado;
};

class Descarga : public ::testing::Test
{
protected:
    // GTEST_SKIP returns from SetUp and the test body is not run; the short limits of 2 seconds
    // without data and 5 to connect let the stalled cases below end in seconds.
    void SetUp() override
    {
        if (Sitio().isEmpty())
            GTEST_SKIP() << "no site server (run through unidades.sh)";
        AjustesDescarga ajustes;
        ajustes.segundosSinDatos = 2;
        ajustes.segundosConexion = 5;
        FijarAjustesDescarga(ajustes);
    }
    // Puts the default settings back and closes the connections left open, so the short limits and
    // any open connection do not carry over to the next test.
    void TearDown() override
    {
        FijarAjustesDescarga(AjustesDescarga());
        CerrarConexionesDescarga();
    }
    // Hidden files are listed too, so a temporary file left behind is seen even if it is hidden.
    QStringList Archivos() const { return QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir carpeta;
};

TEST_F(Descarga, AFileArrivesWholeWithBackslashesInBothPaths)
{
    // The destination uses backslashes, and the address joins the site to a path written with
    // backslashes.
    const QString destino = QDir::toNativeSeparators(carpeta.path() + QStringLiteral("/pulpo.jpg"));
    ASSERT_EQ(InternetActual().Descargar(Sitio() + QStringLiteral("\\fototesv\\pulpo.jpg"), destino),
              ResultadoDescarga::Completa);
    EXPECT_EQ(LeerArchivo(destino), LeerArchivo(Muestra("fototesv/pulpo.jpg")));
    // Only the finished file is in the folder: the download left no temporary file.
    EXPECT_EQ(Archivos(), QStringList{QStringLiteral("pulpo.jpg")});
    // Fetched again over itself.
    ASSERT_EQ(InternetActual().Descargar(Sitio() + QStringLiteral("/fototesv/pulpo.jpg"), destino),
              ResultadoDescarga::Completa);
    EXPECT_EQ(LeerArchivo(destino), LeerArchivo(Muestra("fototesv/pulpo.jpg")));
}

TEST_F(Descarga, FaultsLeaveTheOldFileAndNoTemporaryOne)
{
    const Caso casos[] = {
        {"/fototesv/no-existe.jpg", ResultadoDescarga::ErrorServidor},
        {"/fototesv/ballena.jpg", ResultadoDescarga::ErrorServidor}, // 500
        {"/fototesv/cangrejo.jpg", ResultadoDescarga::SinRespuesta}, // headers, then nothing
        {"/fototesv/payaso.jpg", ResultadoDescarga::Lenta},          // half the body, then nothing
        {"/fototesv/delfin.jpg", ResultadoDescarga::Incompleta},     // half the body, then closed
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ruta);
        const QString nuevo = carpeta.path() + QStringLiteral("/nuevo.jpg");
        const QString viejo = carpeta.path() + QStringLiteral("/viejo.jpg");
        EscribirArchivo(viejo, "la copia anterior");
        // Each fault is tried twice: once to a new name, which must not appear, and once over the
        // old file, which must keep its content.
        EXPECT_EQ(InternetActual().Descargar(Sitio() + QLatin1String(caso.ruta), nuevo), caso.esperado);
        EXPECT_EQ(InternetActual().Descargar(Sitio() + QLatin1String(caso.ruta), viejo), caso.esperado);
        EXPECT_EQ(LeerArchivo(viejo), "la copia anterior");
        // With viejo rewritten at the start of each round, this shows nuevo.jpg was never made and
        // nothing else is left.
        EXPECT_EQ(Archivos(), QStringList{QStringLiteral("viejo.jpg")});
    }
}

TEST_F(Descarga, RefusedAddressesAndPlacesFetchNothing)
{
    // A file: address is refused, a missing folder is a file fault, and port 1 on this machine has
    // nothing listening, so no connection is made.
    EXPECT_EQ(InternetActual().Descargar(QStringLiteral("file:///C:/windows/win.ini"), carpeta.path() + "/a"),
              ResultadoDescarga::NoPermitida);
    EXPECT_EQ(
        InternetActual().Descargar(Sitio() + "/fototesv/pulpo.jpg", carpeta.path() + "/no/hay/carpeta.jpg"),
        ResultadoDescarga::ErrorArchivo);
    EXPECT_EQ(
        InternetActual().Descargar(QStringLiteral("http://127.0.0.1:1/x.jpg"), carpeta.path() + "/x.jpg"),
        ResultadoDescarga::SinConexion);
    EXPECT_TRUE(Archivos().isEmpty());
}

TEST_F(Descarga, SeveralFilesAtOnceStayInsideTheRootFolder)
{
    // Starts from the current settings, so the short limits from SetUp stay, and adds the root
    // folder every destination must be inside.
    AjustesDescarga ajustes = AjustesDescargaActuales();
    ajustes.carpetaRaiz = carpeta.path();
    FijarAjustesDescarga(ajustes);
    const QString fotos = carpeta.path() + QStringLiteral("/fototesv");
    ASSERT_TRUE(CrearCarpetaDentro(carpeta.path(), fotos));
    const char* nombres[] = {"pulpo.jpg",  "coral2.gif", "tortuga.jpg",
                             "morena.jpg", "globo.jpg",  "calamar.jpg"};
    std::vector<PedidoDescarga> pedidos;
    for (const char* nombre : nombres)
        pedidos.push_back({Sitio() + QStringLiteral("/fototesv/") + QLatin1String(nombre),
                           QDir::toNativeSeparators(fotos + QLatin1Char('/') + QLatin1String(nombre))});
    // A file outside the root folder is refused; the others arrive all the same.
    const QTemporaryDir fuera;
    // Two requests land outside the root: one in another temporary folder, and one that climbs out
    // through "..".
    pedidos.push_back(
        {Sitio() + QStringLiteral("/fototesv/pulpo.jpg"), fuera.path() + QStringLiteral("/pulpo.jpg")});
    pedidos.push_back(
        {Sitio() + QStringLiteral("/fototesv/pulpo.jpg"), fotos + QStringLiteral("/../../pulpo.jpg")});
    // One result per request, in the order the requests were given, so they are checked by index.
    const std::vector<ResultadoDescarga> resultados = InternetActual().DescargarVarias(pedidos);
    ASSERT_EQ(resultados.size(), pedidos.size());
    for (size_t i = 0; i < std::size(nombres); ++i) {
        SCOPED_TRACE(nombres[i]);
        EXPECT_EQ(resultados[i], ResultadoDescarga::Completa);
        EXPECT_EQ(LeerArchivo(pedidos[i].ruta),
                  LeerArchivo(Muestra("fototesv/") + QLatin1String(nombres[i])));
    }
    EXPECT_EQ(resultados[std::size(nombres)], ResultadoDescarga::ErrorArchivo);
    EXPECT_EQ(resultados[std::size(nombres) + 1], ResultadoDescarga::ErrorArchivo);
    EXPECT_TRUE(QDir(fuera.path()).isEmpty());
    // Exactly the six fetched files are in the folder, and no temporary one.
    EXPECT_EQ(QDir(fotos).entryList(QDir::Files | QDir::Hidden).size(), qsizetype(std::size(nombres)));
}

TEST_F(Descarga, CancelledFetchesLeaveNothingUntilAllowedAgain)
{
    const QString destino = carpeta.path() + QStringLiteral("/pulpo.jpg");
    // The cancel stays in force until it is turned off; after that the same fetch completes.
    CancelarDescargas(true);
    EXPECT_EQ(InternetActual().Descargar(Sitio() + QStringLiteral("/fototesv/pulpo.jpg"), destino),
              ResultadoDescarga::Cancelada);
    EXPECT_TRUE(Archivos().isEmpty());
    CancelarDescargas(false);
    EXPECT_EQ(InternetActual().Descargar(Sitio() + QStringLiteral("/fototesv/pulpo.jpg"), destino),
              ResultadoDescarga::Completa);
}

TEST(Conexion, ThisMachineCountsAsOnline)
{
    quint32 flags = 0;
    // This machine's own address counts as reachable, and the offline flag must stay clear.
    EXPECT_TRUE(InternetActual().EstadoConexion(flags, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(flags & INTERNET_CONNECTION_OFFLINE);
}

} // namespace

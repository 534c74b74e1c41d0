// The fetch of the Windows build, the same libcurl path as on Linux, against the project's site server
// running on this machine: a file arrives whole, and every fault leaves the file that was there before
// (or none) and no temporary file.
#include "Comun.h"

#include "common/Entorno.h"
#include "platform/internet.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The server's address, handed in by the script that started it (see unidades.sh).
QString Sitio()
{
    return qEnvironmentVariable("ABISORA_SITIO");
}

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
    void SetUp() override
    {
        if (Sitio().isEmpty())
            GTEST_SKIP() << "no site server (run through unidades.sh)";
        AjustesDescarga ajustes;
        ajustes.segundosSinDatos = 2;
        ajustes.segundosConexion = 5;
        FijarAjustesDescarga(ajustes);
    }
    void TearDown() override
    {
        FijarAjustesDescarga(AjustesDescarga());
        CerrarConexionesDescarga();
    }
    QStringList Archivos() const { return QDir(carpeta.path()).entryList(QDir::Files | QDir::Hidden); }
    QTemporaryDir carpeta;
};

TEST_F(Descarga, AFileArrivesWholeWithBackslashesInBothPaths)
{
    const QString destino = QDir::toNativeSeparators(carpeta.path() + QStringLiteral("/pulpo.jpg"));
    ASSERT_EQ(InternetActual().Descargar(Sitio() + QStringLiteral("\\fototesv\\pulpo.jpg"), destino),
              ResultadoDescarga::Completa);
    EXPECT_EQ(LeerArchivo(destino), LeerArchivo(Muestra("fototesv/pulpo.jpg")));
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
        {"/fototesv/payaso.jpg", ResultadoDescarga::SinRespuesta},   // half the body, then nothing
        {"/fototesv/delfin.jpg", ResultadoDescarga::Incompleta},     // half the body, then closed
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.ruta);
        const QString nuevo = carpeta.path() + QStringLiteral("/nuevo.jpg");
        const QString viejo = carpeta.path() + QStringLiteral("/viejo.jpg");
        EscribirArchivo(viejo, "la copia anterior");
        EXPECT_EQ(InternetActual().Descargar(Sitio() + QLatin1String(caso.ruta), nuevo), caso.esperado);
        EXPECT_EQ(InternetActual().Descargar(Sitio() + QLatin1String(caso.ruta), viejo), caso.esperado);
        EXPECT_EQ(LeerArchivo(viejo), "la copia anterior");
        EXPECT_EQ(Archivos(), QStringList{QStringLiteral("viejo.jpg")});
    }
}

TEST_F(Descarga, RefusedAddressesAndPlacesFetchNothing)
{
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

TEST(Conexion, ThisMachineCountsAsOnline)
{
    quint32 flags = 0;
    EXPECT_TRUE(InternetActual().EstadoConexion(flags, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(flags & INTERNET_CONNECTION_OFFLINE);
}

} // namespace

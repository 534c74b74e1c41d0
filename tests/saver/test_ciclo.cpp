// The show cycle's reading of the catalogue file and its downloader check, on fixed days.
#include "common/Entorno.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "saver/vSSaver.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class Ciclo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Opciones = RegistroOpciones{};
        Opciones.DirectorioArchivos = entorno.Raiz() + QStringLiteral("/KVTSS");
        QDir().mkpath(Opciones.DirectorioArchivos);
        platform::FijarHoy(QDate(2026, 12, 16));
    }
    void TearDown() override { platform::FijarHoy({}); }

    void Tesvo(qint16 n, const QString& pagina)
    {
        Grabar_Catalogo(Opciones.DirectorioArchivos, Seccion_Tesvo(n), Catalogo::ArchivoHTML, pagina);
    }
    void Principal(const QString& clave, const QString& valor)
    {
        Grabar_Catalogo(Opciones.DirectorioArchivos, Catalogo::Principal, clave, valor);
    }

    Entorno entorno;
};

TEST_F(Ciclo, CatalogueListsTheTesvosWithAPage)
{
    Principal(Catalogo::Ultimo_Tesvo_Cacheado, "5");
    Tesvo(1, "\\htmtesvo\\indetes1-10\\tesvo001.htm");
    Tesvo(2, "\\htmtesvo\\indetes1-10\\tesvo002.htm");
    Tesvo(3, "   ");
    Tesvo(4, "\\htmtesvo\\indetes1-10\\tesvo004.htm");
    Tesvo(6, "\\htmtesvo\\indetes1-10\\tesvo006.htm"); // beyond the last cached number
    Cargar_Catalogo();
    EXPECT_FALSE(NoHayTesvos);
    EXPECT_EQ(Posiciones, (QVector<qint16>{0, 1, 2, 0, 3, 0, 0}));
    EXPECT_EQ(ArchivosHTML.mid(1),
              (QStringList{"\\htmtesvo\\indetes1-10\\tesvo001.htm", "\\htmtesvo\\indetes1-10\\tesvo002.htm",
                           "\\htmtesvo\\indetes1-10\\tesvo004.htm"}));
}

TEST_F(Ciclo, NoCatalogueOrNoUsableEntryMeansNoTesvos)
{
    Cargar_Catalogo();
    EXPECT_TRUE(NoHayTesvos);
    Principal(Catalogo::Ultimo_Tesvo_Cacheado, "0");
    Tesvo(1, "\\htmtesvo\\indetes1-10\\tesvo001.htm");
    Cargar_Catalogo();
    EXPECT_TRUE(NoHayTesvos);
    Principal(Catalogo::Ultimo_Tesvo_Cacheado, "basura");
    Cargar_Catalogo();
    EXPECT_TRUE(NoHayTesvos);
}

struct CasoDescarga
{
    const char* nombre;
    QString inutil;
    QString exitoso;
    bool dlArchivos;
    bool inicia;
    // The memo of a run that could not store what it fetched: its day and the free space then.
    QString sinEspacio = {};
    // A files folder whose disk cannot be read (it is gone): its free space is unknown.
    bool discoIlegible = false;
};

void PrintTo(const CasoDescarga& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Descarga : public Ciclo, public ::testing::WithParamInterface<CasoDescarga>
{
};

TEST_P(Descarga, StartsTheDownloaderWhenTheDatesAllow)
{
    const CasoDescarga& caso = GetParam();
    if (!caso.inutil.isNull())
        Principal(Catalogo::Ultimo_DL_Inutil, caso.inutil);
    if (!caso.exitoso.isNull())
        Principal(Catalogo::Ultimo_DL_Exitoso, caso.exitoso);
    Opciones.DLArchivos = caso.dlArchivos;
    if (caso.discoIlegible)
        Opciones.DirectorioArchivos = entorno.Raiz() + QStringLiteral("/disco-retirado/KVTSS");
    if (!caso.sinEspacio.isNull())
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("DL_SinEspacio"), caso.sinEspacio);
    EXPECT_EQ(Toca_Descargar(), caso.inicia);
}

// Today is 16/12/2026.
const CasoDescarga kDescargas[] = {
    {"NoCatalogue", {}, {}, true, true},
    {"NoCatalogueDownloadsOff", {}, {}, false, false},
    {"FruitlessYesterday", "15/12/2026", "01/12/2026", true, false},
    {"FruitlessTwoDaysAgo", "14/12/2026", "01/12/2026", true, true},
    {"SuccessfulToday", "01/12/2026", "16/12/2026", true, true},
    {"SuccessfulTomorrowClockSetBack", "01/12/2026", "17/12/2026", true, false},
    {"UnreadableDatesCountAsTwoDaysAgo", "ayer", "31/02/2026", true, true},
    // After a run that could not store what it fetched: not again the same day while the disk has
    // no more room than then.
    {"NoRoomTodayAndNoMoreSince", {}, {}, true, false, "16/12/2026 4000000000000000000"},
    {"NoRoomTodayButMoreSince", {}, {}, true, true, "16/12/2026 0"},
    {"NoRoomYesterday", {}, {}, true, true, "15/12/2026 4000000000000000000"},
    {"NoRoomMemoUnreadable", {}, {}, true, true, "lleno"},
    {"NoRoomMemoHuge", {}, {}, true, false, "16/12/2026 9223372036854775807"},
    // Free space that cannot be read is unknown, never a full disk.
    {"NoRoomTodayFreeSpaceUnknown", {}, {}, true, true, "16/12/2026 0", true},
    {"NoRoomTodayLittleThenFreeSpaceUnknown", {}, {}, true, true, "16/12/2026 4000000000000000000", true},
};

INSTANTIATE_TEST_SUITE_P(Timer1, Descarga, ::testing::ValuesIn(kDescargas),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Ciclo, DownloaderStartsFromTheFilesFolderWithAnArgumentList)
{
    QString programa, carpeta;
    QStringList argumentos;
    platform::FijarIniciador([&](const QString& p, const QStringList& a, const QString& c) {
        programa = p;
        argumentos = a;
        carpeta = c;
        return true;
    });
    Iniciar_Descargador();
    platform::FijarIniciador({});
    EXPECT_EQ(programa, Opciones.DirectorioArchivos + "\\Halvex.exe");
    EXPECT_EQ(argumentos, (QStringList{"/s", "/n"}));
    EXPECT_EQ(carpeta, Opciones.DirectorioArchivos);
}

} // namespace

// The page harvest: page names, disk before network, pictures and background with their folders, the
// catalogue entry and its order of writes, missing files, and references that would leave the files
// folder.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/Corridas.h"
#include "downloader/Cosecha.h"
#include "platform/internet.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class Registro : public VistaDescarga
{
public:
    Registro() { Fijar_Vista(this); }
    // Clearing the registration keeps later code from calling back into a destroyed object once
    // the fixture member goes away.
    ~Registro() override { Fijar_Vista(nullptr); }
    void Avisar_Tesvo_Sin_Nombre() override { ++sinNombre; }
    void Poner_Barra_Tesvo(double f) override { barras << f; }
    int sinNombre = 0;
    QList<double> barras;
};

// Base fixture shared by the parameterised suites below. `prueba` is built before `vista` and
// outlives it, so the view is unregistered before the downloader test harness is torn down.
class Cosecha : public ::testing::Test
{
protected:
    Cosecha() : prueba(QString()) {}
    // Runs one harvest of tesvo number n in group folder Grupo(n, nombre), with page prefix
    // "tesvo" and extension "htm". The number is narrowed to qint16, which still holds 1000 for
    // the four-digit case.
    bool Procesar(int n, const char* nombre = "indetes")
    {
        return Procesar_Tesvo(SitioWeb, Grupo(n, nombre), QStringLiteral("tesvo"), QStringLiteral("htm"),
                              static_cast<qint16>(n));
    }
    QString Valor(int n, const QString& clave)
    {
        // Reads a key from the tesvo's catalogue section, whose name pads the number to three
        // digits: 5 gives "Tesvo_005" and 123 gives "Tesvo_123".
        return prueba.ValorCatalogo(QStringLiteral("Tesvo_%1").arg(n, 3, 10, QLatin1Char('0')), clave);
    }
    // Keeps only requests containing ".htm", in the order the server logged them, so picture and
    // background requests are left out of the page-name checks.
    std::vector<std::string> PedidosDePaginas() const
    {
        std::vector<std::string> paginas;
        for (const std::string& p : prueba.Pedidos())
            if (p.find(".htm") != std::string::npos)
                paginas.push_back(p);
        return paginas;
    }
    PruebaDescargador prueba;
    Registro vista;
};

// One page-naming case: the number, the names the site serves, the file expected on disk and, with
// a single connection, the exact request sequence.
struct CasoNombre
{
    const char* nombre;
    int numero;
    QStringList enSitio;              // the names the site serves
    QString pagina;                   // the name that becomes the page
    std::vector<std::string> pedidos; // the page names asked for one at a time, in order
};
// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CasoNombre& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class NombreDePagina : public Cosecha, public ::testing::WithParamInterface<CasoNombre>
{
};

// One at a time the names go from the fewest digits up to three and stop at the first the site has;
// asked together, the same name becomes the page and the cache holds only that one.
TEST_P(NombreDePagina, NamesAreTriedFromFewestDigitsUpToThree)
{
    const CasoNombre& caso = GetParam();
    // Each served name gets the same page titled "Mero", so only the file name tells which
    // candidate won.
    for (const QString& nombre : caso.enSitio)
        prueba.EnSitio(Grupo(caso.numero) + QLatin1Char('/') + nombre, HtmlTesvo(QStringLiteral("Mero"), {}));
    // The same case is run once with one connection and once with four.
    for (const int conexiones : {1, 4}) {
        // The files folder, request log and counter are reset between rounds. Otherwise the page
        // saved in the first round would be found on disk, and the second round would make no
        // request at all.
        QDir(prueba.archivos).removeRecursively();
        QDir().mkpath(prueba.archivos);
        prueba.servidor->BorrarPedidos();
        // CantTesvos counts harvested tesvos across calls; it must read 1 after each round.
        CantTesvos = 0;
        platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
        ajustes.conexiones = conexiones;
        platform::FijarAjustesDescarga(ajustes);
        EXPECT_TRUE(Procesar(caso.numero));
        // The order is checked only with one connection, because with several the candidate names
        // are sent together and may arrive in any order.
        if (conexiones == 1) {
            std::vector<std::string> esperados;
            for (const std::string& nombre : caso.pedidos)
                esperados.push_back((QLatin1Char('/') + Grupo(caso.numero)).toStdString() + "/" + nombre);
            EXPECT_EQ(PedidosDePaginas(), esperados);
        }
        // Whatever the connection count, the files folder must end with just the catalogue and the
        // winning page, with no losing candidates cached. The streamed count tells which round
        // failed.
        EXPECT_EQ(
            ArchivosBajo(prueba.archivos),
            (QStringList{QStringLiteral("Abisora.ini"), Grupo(caso.numero) + QLatin1Char('/') + caso.pagina}))
            << conexiones;
        EXPECT_EQ(CantTesvos, 1);
    }
}

// For 5 served only as tesvo005, the requests go tesvo5, tesvo05, tesvo005. For 42 they go tesvo42
// then tesvo042. For 123 the three-digit name is the only candidate.
const CasoNombre kNombres[] = {
    {"OneDigitPlain", 5, {"tesvo5.htm"}, "tesvo5.htm", {"tesvo5.htm"}},
    {"OneDigitTwoZeros", 5, {"tesvo005.htm"}, "tesvo005.htm", {"tesvo5.htm", "tesvo05.htm", "tesvo005.htm"}},
    {"OneDigitOneZero", 5, {"tesvo05.htm"}, "tesvo05.htm", {"tesvo5.htm", "tesvo05.htm"}},
    {"SeveralNamesTheFewestDigitsWin",
     5,
     {"tesvo005.htm", "tesvo05.htm"},
     "tesvo05.htm",
     {"tesvo5.htm", "tesvo05.htm"}},
    {"TwoDigitsWithZero", 42, {"tesvo042.htm"}, "tesvo042.htm", {"tesvo42.htm", "tesvo042.htm"}},
    {"ThreeDigits", 123, {"tesvo123.htm"}, "tesvo123.htm", {"tesvo123.htm"}},
};
// Each instance is named after its case's nombre field.
INSTANTIATE_TEST_SUITE_P(Cosecha, NombreDePagina, ::testing::ValuesIn(kNombres),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The page is already on disk as tesvo005 while the site offers tesvo5. No page is requested, and
// the entry takes its file name and title from the disk copy. The expected path shows number 5
// falling in folder indetes1-10.
TEST_F(Cosecha, PageOnDiskIsNotFetchedAndNamesTheEntry)
{
    EscribirArchivo(prueba.EnArchivos(Grupo(5) + QStringLiteral("/tesvo005.htm")),
                    HtmlTesvo(QStringLiteral("Pulpo"), {QStringLiteral("pulpo.jpg")}));
    prueba.EnSitio(Grupo(5) + QStringLiteral("/tesvo5.htm"), HtmlTesvo(QStringLiteral("Otro"), {}));
    prueba.EnSitio(Grupo(5) + QStringLiteral("/pulpo.jpg"), "JPG");
    EXPECT_TRUE(Procesar(5));
    EXPECT_TRUE(PedidosDePaginas().empty());
    EXPECT_EQ(CantTesvos, 1);
    EXPECT_EQ(Valor(5, QStringLiteral("ArchivoHTML")), "\\htmtesvo/indetes1-10\\tesvo005.htm");
    EXPECT_EQ(Valor(5, QStringLiteral("Nombre")), "Pulpo");
}

// A four-digit number gets no request and no catalogue, yet its group folder is still created.
TEST_F(Cosecha, NumberOfFourDigitsIsNotTried)
{
    EXPECT_FALSE(Procesar(1000));
    EXPECT_TRUE(prueba.Pedidos().empty());
    EXPECT_TRUE(QDir(prueba.EnArchivos(Grupo(1000))).exists());
    EXPECT_FALSE(QFile::exists(prueba.EnArchivos(QStringLiteral("Abisora.ini"))));
}

// Under group name "indec" with nothing served, all three candidates tesvo7, tesvo07 and tesvo007
// are requested and then given up.
TEST_F(Cosecha, PageNotOnTheSiteWritesNothing)
{
    EXPECT_FALSE(Procesar(7, "indec"));
    EXPECT_EQ(PedidosDePaginas().size(), 3u);
    EXPECT_FALSE(QFile::exists(prueba.EnArchivos(QStringLiteral("Abisora.ini"))));
    // The folder under the second name is left, empty.
    EXPECT_TRUE(QDir(prueba.EnArchivos(Grupo(7, "indec"))).isEmpty());
}

// References resolve against the page's folder. "../../fototesv/pez.jpg" reaches fototesv at the
// files root, the backslash in "sub\detalle.gif" acts as a separator, and the background
// "../fondos/agua.jpg" lands under htmtesvo/fondos.
TEST_F(Cosecha, PicturesLandWhereTheirReferencesPoint)
{
    const QString grupo = Grupo(12);
    prueba.EnSitio(grupo + QStringLiteral("/tesvo12.htm"),
                   HtmlTesvo(QStringLiteral("Caball&iacute;to de mar"),
                             {QStringLiteral("foto.jpg"), QStringLiteral("../../fototesv/pez.jpg"),
                              QStringLiteral("sub\\detalle.gif")},
                             QStringLiteral("../fondos/agua.jpg")));
    prueba.EnSitio(grupo + QStringLiteral("/foto.jpg"), "F");
    prueba.EnSitio(QStringLiteral("fototesv/pez.jpg"), "P");
    prueba.EnSitio(grupo + QStringLiteral("/sub/detalle.gif"), "D");
    prueba.EnSitio(QStringLiteral("htmtesvo/fondos/agua.jpg"), "A");
    EXPECT_TRUE(Procesar(12));

    QStringList esperados{QStringLiteral("Abisora.ini"),
                          grupo + QStringLiteral("/foto.jpg"),
                          grupo + QStringLiteral("/sub/detalle.gif"),
                          grupo + QStringLiteral("/tesvo12.htm"),
                          QStringLiteral("fototesv/pez.jpg"),
                          QStringLiteral("htmtesvo/fondos/agua.jpg")};
    // ArchivosBajo is compared against a sorted list, so the expectation is sorted before
    // comparing.
    esperados.sort();
    EXPECT_EQ(ArchivosBajo(prueba.archivos), esperados);
    EXPECT_EQ(LeerArchivo(prueba.EnArchivos(QStringLiteral("fototesv/pez.jpg"))), QByteArray("P"));
    // The title's HTML entity &iacute; is stored decoded as í.
    EXPECT_EQ(Valor(12, QStringLiteral("Nombre")), QString::fromUtf8("Caballíto de mar"));
    // TesvoNro keeps three-digit padding, and number 12 falls in folder indetes11-20.
    EXPECT_EQ(Valor(12, QStringLiteral("TesvoNro")), "012");
    EXPECT_EQ(Valor(12, QStringLiteral("ArchivoHTML")), "\\htmtesvo/indetes11-20\\tesvo12.htm");
    EXPECT_EQ(Valor(12, QStringLiteral("ArchivoPIC")), "/foto.jpg");
    // "F" here goes with every picture and the background having arrived. The cases below that
    // lose a file write "V".
    EXPECT_EQ(Valor(12, QStringLiteral("FaltanArchivos")), "F");
    // The page, then a step per picture and one for the background.
    EXPECT_EQ(vista.barras, (QList<double>{0.0, 0.5, 2.0 / 3, 3.0 / 4, 4.0 / 5, 5.0 / 6}));
}

// The section's keys in the order they are found; with them go the count of pages and, beyond the last
// number the catalogue names, the tesvo's number as the last one.
TEST_F(Cosecha, CatalogueKeysAreWrittenInOrder)
{
    // Only raya.jpg is served, so otra.jpg goes missing and the flag becomes "V".
    prueba.EnSitio(
        Grupo(3) + QStringLiteral("/tesvo003.htm"),
        HtmlTesvo(QStringLiteral("Raya"), {QStringLiteral("raya.jpg"), QStringLiteral("otra.jpg")}));
    prueba.EnSitio(Grupo(3) + QStringLiteral("/raya.jpg"), "R");
    EXPECT_TRUE(Procesar(3));
    // The section's keys come in a fixed order: Nombre, TesvoNro, ArchivoHTML, ArchivoPIC,
    // FaltanArchivos. The [Principal] section follows with the count and the last number.
    EXPECT_EQ(prueba.LineasCatalogo(),
              (QStringList{QStringLiteral("[Tesvo_003]"), QStringLiteral("Nombre=Raya"),
                           QStringLiteral("TesvoNro=003"),
                           QStringLiteral("ArchivoHTML=\\htmtesvo/indetes1-10\\tesvo003.htm"),
                           QStringLiteral("ArchivoPIC=/raya.jpg"), QStringLiteral("FaltanArchivos=V"),
                           QStringLiteral("[Principal]"), QStringLiteral("Cant_de_Tesvos_Cacheados=1"),
                           QStringLiteral("Ultimo_Tesvo_Cacheado=3")}));
    // A tesvo below the last one named leaves that number as it is.
    prueba.EnSitio(Grupo(2) + QStringLiteral("/tesvo002.htm"), HtmlTesvo(QStringLiteral("Pulpo"), {}));
    // Harvesting number 2 after 3 raises the count to 2 but leaves Ultimo_Tesvo_Cacheado at 3.
    EXPECT_TRUE(Procesar(2));
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado), "3");
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Cant_de_Tesvos_Cacheados), "2");
}

// Even though the page has the title "Medusa", a page with no pictures gets a section holding only
// FaltanArchivos, with no Nombre, TesvoNro or file keys.
TEST_F(Cosecha, PageWithoutPicturesGetsOnlyTheMissingFilesFlag)
{
    prueba.EnSitio(Grupo(4) + QStringLiteral("/tesvo4.htm"), HtmlTesvo(QStringLiteral("Medusa"), {}));
    EXPECT_TRUE(Procesar(4));
    EXPECT_EQ(prueba.LineasCatalogo(),
              (QStringList{QStringLiteral("[Tesvo_004]"), QStringLiteral("FaltanArchivos=F"),
                           QStringLiteral("[Principal]"), QStringLiteral("Cant_de_Tesvos_Cacheados=1"),
                           QStringLiteral("Ultimo_Tesvo_Cacheado=4")}));
}

// With no title, the view is told once per picture, so two pictures give two notices. Nombre and
// ArchivoHTML then read as empty.
TEST_F(Cosecha, PageWithoutTitleIsReportedAtEachPicture)
{
    prueba.EnSitio(Grupo(6) + QStringLiteral("/tesvo6.htm"),
                   HtmlTesvo(QString(), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    prueba.EnSitio(Grupo(6) + QStringLiteral("/a.jpg"), "A");
    prueba.EnSitio(Grupo(6) + QStringLiteral("/b.jpg"), "B");
    EXPECT_TRUE(Procesar(6));
    EXPECT_EQ(vista.sinNombre, 2);
    EXPECT_EQ(Valor(6, QStringLiteral("Nombre")), "");
    EXPECT_EQ(Valor(6, QStringLiteral("ArchivoHTML")), "");
    EXPECT_EQ(Valor(6, QStringLiteral("ArchivoPIC")), "/b.jpg");
    EXPECT_EQ(Valor(6, QStringLiteral("FaltanArchivos")), "F");
}

// One way a picture download can fail, applied to coral.jpg only.
struct CasoFaltante
{
    const char* nombre;
    Falla falla;
};
void PrintTo(const CasoFaltante& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class ImagenFaltante : public Cosecha, public ::testing::WithParamInterface<CasoFaltante>
{
};

// The failure is placed on coral.jpg's path alone, so roca.jpg still arrives. For each kind of
// failure no partial coral.jpg may remain, the page keeps its title, and the global Faltan reads
// false afterwards.
TEST_P(ImagenFaltante, MarksTheTesvoIncompleteAndGoesOn)
{
    prueba.EnSitio(
        Grupo(8) + QStringLiteral("/tesvo8.htm"),
        HtmlTesvo(QStringLiteral("Coral"), {QStringLiteral("coral.jpg"), QStringLiteral("roca.jpg")}));
    prueba.EnSitio(Grupo(8) + QStringLiteral("/coral.jpg"), QByteArray(4000, 'c'));
    prueba.EnSitio(Grupo(8) + QStringLiteral("/roca.jpg"), "R");
    prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(8)).toStdString() + "/coral.jpg", GetParam().falla);
    EXPECT_TRUE(Procesar(8));
    EXPECT_EQ(Valor(8, QStringLiteral("FaltanArchivos")), "V");
    EXPECT_EQ(Valor(8, QStringLiteral("Nombre")), "Coral");
    EXPECT_FALSE(QFile::exists(prueba.EnArchivos(Grupo(8) + QStringLiteral("/coral.jpg"))));
    EXPECT_TRUE(QFile::exists(prueba.EnArchivos(Grupo(8) + QStringLiteral("/roca.jpg"))));
    EXPECT_EQ(ArchivosBajo(prueba.archivos).size(), 3); // the catalogue, the page and roca.jpg
    EXPECT_FALSE(Faltan);
}

// Four failures are covered: not found, server error, a transfer cut short, and one that stalls.
const CasoFaltante kFaltantes[] = {
    {"NotFound", Falla::NoEncontrado},
    {"ServerError", Falla::ErrorInterno},
    {"CutShort", Falla::Cortada},
    {"Stalled", Falla::Detenida},
};
INSTANTIATE_TEST_SUITE_P(Cosecha, ImagenFaltante, ::testing::ValuesIn(kFaltantes),
                         [](const auto& info) { return std::string(info.param.nombre); });

// References that would put a file outside the files folder are not fetched at all.
TEST_F(Cosecha, HostileReferencesNeverLeaveTheFilesFolder)
{
    const QStringList hostiles = {
        QStringLiteral("../../../fuera.jpg"),
        QStringLiteral("..\\..\\..\\..\\fuera2.jpg"),
        QStringLiteral("sub/../../../../fuera3.jpg"),
        QStringLiteral("http://127.0.0.1/x.jpg"),
        QStringLiteral("C:\\Windows\\x.jpg"),
        QStringLiteral("/../../../../../../../../tmp/fuera4.jpg"),
    };
    prueba.EnSitio(Grupo(9) + QStringLiteral("/tesvo9.htm"),
                   HtmlTesvo(QStringLiteral("Tiburón"), hostiles, QStringLiteral("../../../fondo.jpg")));
    EXPECT_TRUE(Procesar(9));
    // Only page names are asked for, never a picture. The candidate names go out together, so the
    // page may be any of the requests.
    const std::vector<std::string> paginas = PedidosDePaginas();
    EXPECT_NE(std::find(paginas.begin(), paginas.end(),
                        (QLatin1Char('/') + Grupo(9)).toStdString() + "/tesvo9.htm"),
              paginas.end());
    // Equal sizes mean every request made was a page name.
    EXPECT_EQ(prueba.Pedidos().size(), PedidosDePaginas().size());
    EXPECT_EQ(Valor(9, QStringLiteral("FaltanArchivos")), "V");
    // Nothing may appear anywhere in the scratch folder except under KVTSS/ and the served sitio/
    // tree.
    QStringList fuera = ArchivosBajo(prueba.temporal.path());
    fuera.removeIf([](const QString& r) {
        return r.startsWith(QLatin1String("KVTSS/")) || r.startsWith(QLatin1String("sitio/"));
    });
    EXPECT_EQ(fuera, QStringList());
    // Only the catalogue and the page remain, since every picture and the background were refused.
    EXPECT_EQ(ArchivosBajo(prueba.archivos).size(), 2); // the catalogue and the page
}

// Symbolic links planted in the files folder, each leading to a folder or file outside it. Nothing is
// ever written through them: a page that would have to be stored through one is not obtained, and a
// picture that would is missing.
struct CasoEnlace
{
    const char* nombre;
    const char* enlace;  // the link, relative to the files folder
    bool aCarpeta;       // it leads to a folder (else to a file name outside)
    bool paginaObtenida; // Procesar_Tesvo's result
    const char* faltan;  // FaltanArchivos afterwards ("" when the tesvo gets no section)
};
void PrintTo(const CasoEnlace& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class EnlacePlantado : public Cosecha, public ::testing::WithParamInterface<CasoEnlace>
{
};

// A link is placed at a folder or file the harvest would write to. The test then checks what is
// obtained, the resulting flag, and that nothing lands behind the link.
TEST_P(EnlacePlantado, NothingIsWrittenOutsideTheFilesFolder)
{
    SOLO_LINUX(
        "plants symbolic links; QFile::link makes shell shortcuts on Windows, which are ordinary files");
    const CasoEnlace& caso = GetParam();
    // fuera lies beside the files folder, inside the scratch folder, and is the only place a link
    // can lead.
    const QString fuera = prueba.temporal.path() + QStringLiteral("/fuera");
    // Creating indetes1-10 under fuera means a link placed at htmtesvo leads to a tree where the
    // page's group folder already exists.
    QDir().mkpath(fuera + QStringLiteral("/indetes1-10"));
    const QString enlace = prueba.EnArchivos(QLatin1String(caso.enlace));
    QDir().mkpath(QFileInfo(enlace).absolutePath());
    // A folder case points at fuera itself. A file case points at fuera/robada.jpg, which this
    // test never creates.
    ASSERT_TRUE(QFile::link(caso.aCarpeta ? fuera : fuera + QStringLiteral("/robada.jpg"), enlace));

    // The picture resolves into fototesv at the files root and the background into the page's own
    // folder, so each planted link sits on one of these paths.
    prueba.EnSitio(Grupo(1) + QStringLiteral("/tesvo001.htm"),
                   HtmlTesvo(QStringLiteral("Pulpo"), {QStringLiteral("../../fototesv/foto1.jpg")},
                             QStringLiteral("fondo1.jpg")));
    prueba.EnSitio(QStringLiteral("fototesv/foto1.jpg"), "JPG");
    prueba.EnSitio(Grupo(1) + QStringLiteral("/fondo1.jpg"), "FONDO");

    EXPECT_EQ(Procesar(1), caso.paginaObtenida);
    EXPECT_EQ(Valor(1, QStringLiteral("FaltanArchivos")), QLatin1String(caso.faltan));
    // Nothing was written through the link.
    EXPECT_EQ(ArchivosBajo(fuera), QStringList());
    // The link is still a link afterwards; it was not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(enlace).isSymLink());
}

// Links on the cache folder, the page folder or the page name stop the page, so no section is
// written. Links on the picture folder, the picture name or the background name still let the page
// through, marked "V".
const CasoEnlace kEnlaces[] = {
    {"CacheTopFolder", "htmtesvo", true, false, ""},
    {"PageFolder", "htmtesvo/indetes1-10", true, false, ""},
    {"PictureFolder", "fototesv", true, true, "V"},
    {"PictureName", "fototesv/foto1.jpg", false, true, "V"},
    {"BackgroundName", "htmtesvo/indetes1-10/fondo1.jpg", false, true, "V"},
    {"PageName", "htmtesvo/indetes1-10/tesvo001.htm", false, false, ""},
};
INSTANTIATE_TEST_SUITE_P(Cosecha, EnlacePlantado, ::testing::ValuesIn(kEnlaces),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Ruta_Dentro_De_Archivos takes the base folder, a joined path and the raw reference, and returns
// the resolved path, or an empty string when the result is not strictly under the base.
TEST(RutaDentroDeArchivos, AcceptsOnlyPathsUnderTheFolder)
{
    const QString base = QStringLiteral("/datos/KVTSS");
    // Two levels up from htmtesvo/indetes1-10 lands on the base itself, and fototesv/a.jpg is then
    // inside it.
    EXPECT_EQ(Ruta_Dentro_De_Archivos(base,
                                      base + QStringLiteral("\\htmtesvo/indetes1-10/../../fototesv/a.jpg"),
                                      QStringLiteral("../../fototesv/a.jpg")),
              QStringLiteral("/datos/KVTSS/fototesv/a.jpg"));
    // One more ".." leaves the base, so the result is empty.
    EXPECT_EQ(Ruta_Dentro_De_Archivos(base, base + QStringLiteral("\\htmtesvo/indetes1-10/../../../a.jpg"),
                                      QStringLiteral("../../../a.jpg")),
              QString());
    // Climbing back to the base itself is refused as well; only paths strictly below it pass.
    EXPECT_EQ(
        Ruta_Dentro_De_Archivos(base, base + QStringLiteral("\\htmtesvo/x/../.."), QStringLiteral("x/../..")),
        QString());
    // "/datos/KVTSS2" shares the base's text prefix but is a sibling folder. The check therefore
    // compares folders, not strings.
    EXPECT_EQ(Ruta_Dentro_De_Archivos(base, base + QStringLiteral("2/a.jpg"), QStringLiteral("a.jpg")),
              QString());
}

} // namespace

// Reads confined to the files folder: which paths resolve to a readable file inside it.
#include "common/Entorno.h"
#include "platform/system.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One case: a path written as the programs write it, with backslashes or forward slashes, and the
// real file it must resolve to.
struct CasoRuta
{
    const char* nombre;
    QString ruta;     // appended to the files folder as the programs do
    QString esperado; // the file read, under the test's root; empty: nothing may be read
};

// gtest prints a parameter in failure messages through this overload, so a failing case shows its
// name.
void PrintTo(const CasoRuta& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class LecturaConfinada : public ::testing::TestWithParam<CasoRuta>
{
protected:
    // root/KVTSS is the files folder, reached through the link root/enlace-KVTSS; root/fuera and
    // root/KVTSS2 lie outside it.
    void SetUp() override
    {
        // The root is made canonical because the expected paths are built from it, while the
        // function under test answers with the fully resolved path.
        raiz = QDir(entorno.Raiz()).canonicalPath();
        const QString kvtss = raiz + QStringLiteral("/KVTSS");
        EscribirArchivo(kvtss + QStringLiteral("/htmtesvo/indetes1-10/tesvo001.htm"), "pagina");
        EscribirArchivo(kvtss + QStringLiteral("/htmtesvo/foto.jpg"), "foto");
        EscribirArchivo(raiz + QStringLiteral("/fuera/secreto.txt"), "secreto");
        EscribirArchivo(raiz + QStringLiteral("/KVTSS2/vecino.txt"), "vecino");
        // These links point outside the folder, to a file and to a folder; the next two point
        // inside it.
        QFile::link(raiz + QStringLiteral("/fuera/secreto.txt"),
                    kvtss + QStringLiteral("/htmtesvo/a-fuera.htm"));
        QFile::link(raiz + QStringLiteral("/fuera"), kvtss + QStringLiteral("/htmtesvo/carpeta-fuera"));
        QFile::link(kvtss + QStringLiteral("/htmtesvo/foto.jpg"), kvtss + QStringLiteral("/adentro.jpg"));
        QFile::link(kvtss + QStringLiteral("/htmtesvo"), kvtss + QStringLiteral("/sub"));
        // The folder itself is reached through a link, so an answer like root/KVTSS/... shows that
        // the real path is returned, not the path as given.
        QFile::link(kvtss, raiz + QStringLiteral("/enlace-KVTSS"));
        ::mkfifo(QFile::encodeName(kvtss + QStringLiteral("/htmtesvo/tubo.htm")).constData(), 0600);
        carpeta = raiz + QStringLiteral("/enlace-KVTSS");
    }
    Entorno entorno;
    QString raiz;
    QString carpeta;
};

TEST_P(LecturaConfinada, ResolvesInsideOrRefuses)
{
    const CasoRuta& caso = GetParam();
    // The path is appended with no separator, so an empty path names the folder itself.
    const QString real = platform::ArchivoDentroDe(carpeta, carpeta + caso.ruta);
    EXPECT_EQ(real, caso.esperado.isEmpty() ? QString() : raiz + caso.esperado);
}

// KVTSS2 begins with the folder's name, so SiblingWithTheSamePrefix is refused only if the
// containment check ends at a path separator.
const CasoRuta kRutas[] = {
    {"PageInside", "\\htmtesvo/indetes1-10\\tesvo001.htm", "/KVTSS/htmtesvo/indetes1-10/tesvo001.htm"},
    {"DotDotThatStaysInside", "\\htmtesvo\\indetes1-10\\..\\foto.jpg", "/KVTSS/htmtesvo/foto.jpg"},
    {"LinkToAFileInside", "\\adentro.jpg", "/KVTSS/htmtesvo/foto.jpg"},
    {"ClimbingOut", "\\htmtesvo\\..\\..\\fuera\\secreto.txt", {}},
    {"ClimbingToTheSystem", "\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", {}},
    {"ForwardSlashesClimbingOut", "/../fuera/secreto.txt", {}},
    {"SiblingWithTheSamePrefix", "/../KVTSS2/vecino.txt", {}},
    {"LinkToAFileOutside", "\\htmtesvo\\a-fuera.htm", {}},
    {"LinkToAFolderOutside", "\\htmtesvo\\carpeta-fuera\\secreto.txt", {}},
    {"DotDotAfterALinkedFolder", "\\sub\\..\\..\\fuera\\secreto.txt", {}},
    {"Missing", "\\htmtesvo\\falta.htm", {}},
    {"AFolderIsNoFile", "\\htmtesvo", {}},
    {"AFifoIsNoFile", "\\htmtesvo\\tubo.htm", {}},
    {"TheFolderItself", "", {}},
};

// Case names become test names, so each must be a valid gtest name: letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(ArchivoDentroDe, LecturaConfinada, ::testing::ValuesIn(kRutas),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace

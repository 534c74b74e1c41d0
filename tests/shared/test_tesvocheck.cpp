// The page-check tool, run as authors run it: on page files and on fragments from standard input.
#include "common/Entorno.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// codigo stays -1 only when the process did not start, because Ejecutar then returns {}.
struct Salida
{
    int codigo = -1;
    QByteArray texto;
};

// Runs the built tool with the given arguments, writes entrada and closes standard input so the
// tool sees end of input, and returns the exit code with standard output only.
Salida Ejecutar(const QStringList& argumentos, const QByteArray& entrada = {})
{
    QProcess proceso;
    proceso.start(QStringLiteral(ABISORA_BIN_DIR "/tesvocheck"), argumentos);
    if (!proceso.waitForStarted(10000))
        return {};
    proceso.write(entrada);
    proceso.closeWriteChannel();
    proceso.waitForFinished(30000);
    return {proceso.exitCode(), proceso.readAllStandardOutput()};
}

QString Cadena(const QByteArray& json)
{
    // A JSON string as a document of its own: wrap it in an array to parse it.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]");
    // For output "\"a b\"" the document ["a b"] gives "a b"; output that is not a JSON string
    // gives "<no string>", so the comparison fails showing that text.
    return doc.array().at(0).toString(QStringLiteral("<no string>"));
}

TEST(Tesvocheck, PageGivesThePartsInOrder)
{
    Entorno entorno;
    const QString ruta = entorno.Raiz() + QStringLiteral("/htmtesvo/indetes1-10/tesvo07.htm");
    const QByteArray pagina =
        "<body background=\"../fondos/f.jpg\"><img src=\"../../fototesv/a.jpg\">\r\n"
        "<h5>El t\xEDtulo</h5><p>Uno <img src=\"b.gif\"> dos</p>\r\n<p>Fulvo Quenardi</p>"
        "<h5>Nota</h5>";
    EscribirArchivo(ruta, pagina);
    // Positions are counted in the page with CRLF removed: Marca and InicioTexto are one-based
    // (index + 1), and FinTexto is the one-based position of the character just before the first
    // "</p>".
    const QByteArray unida = QByteArray(pagina).replace("\r\n", "");
    const Salida s = Ejecutar({ruta});
    ASSERT_EQ(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.texto).object();
    // 7 comes from the file name tesvo07.
    EXPECT_EQ(o.value("Numero").toInt(), 7);
    // The title's single byte is read as a one-byte encoding and comes out as UTF-8 in the JSON.
    EXPECT_EQ(o.value("Titulo").toString(), QString::fromUtf8("El título"));
    EXPECT_EQ(o.value("Foto").toString(), "../../fototesv/a.jpg");
    EXPECT_EQ(o.value("FotoTexto").toString(), "b.gif");
    EXPECT_EQ(o.value("FondoPagina").toString(), "../fondos/f.jpg");
    EXPECT_EQ(o.value("Texto").toString(), "Uno <img src=\"b.gif\"> dos");
    // The note keeps its opening "<h5>" but not its closing tag.
    EXPECT_EQ(o.value("NotaAlPie").toString(), "<h5>Nota");
    EXPECT_EQ(o.value("CarpetaPagina").toString(), entorno.Raiz() + "/htmtesvo/indetes1-10/");
    EXPECT_EQ(o.value("Marca").toInt(), unida.indexOf("Quenardi") + 1);
    EXPECT_EQ(o.value("InicioTexto").toInt(), unida.indexOf("Uno") + 1);
    EXPECT_EQ(o.value("FinTexto").toInt(), unida.indexOf("</p>"));

    const QJsonObject d = o.value("descarga").toObject();
    EXPECT_EQ(d.value("Nombre").toString(), QString::fromUtf8("El título"));
    // The number is zero-padded to three digits: 7 gives "007".
    EXPECT_EQ(d.value("TesvoNro").toString(), "007");
    EXPECT_EQ(d.value("ArchivoPIC").toString(), "../../fototesv/a.jpg");
    EXPECT_EQ(d.value("Imagenes").toArray(), (QJsonArray{"../../fototesv/a.jpg", "b.gif"}));
    EXPECT_EQ(d.value("Fondo").toString(), "../fondos/f.jpg");
    EXPECT_TRUE(o.value("avisos").toArray().isEmpty());

    // The keys come in a fixed order, so the output can be compared as text.
    const QStringList orden = {"Numero",        "Marca",    "InicioTexto", "FinTexto",    "Texto",
                               "Titulo",        "Foto",     "FotoTexto",   "FondoPagina", "NotaAlPie",
                               "CarpetaPagina", "descarga", "avisos"};
    // Starting at -1, a missing key, whose indexOf is -1, fails the first comparison.
    qsizetype anterior = -1;
    for (const QString& clave : orden) {
        const qsizetype pos = s.texto.indexOf("\"" + clave.toUtf8() + "\":");
        EXPECT_GT(pos, anterior) << clave.toStdString();
        anterior = pos;
    }
}

TEST(Tesvocheck, WarnsTheAuthor)
{
    Entorno entorno;
    const QString ruta = entorno.Raiz() + QStringLiteral("/tesvo1.htm");
    // An unquoted src, an empty paragraph and text with no signature.
    EscribirArchivo(ruta, "<img src=foto.jpg><p></p>sin firma");
    const Salida s = Ejecutar({ruta});
    ASSERT_EQ(s.codigo, 0);
    const QJsonObject o = QJsonDocument::fromJson(s.texto).object();
    QStringList codigos;
    for (const QJsonValue& a : o.value("avisos").toArray()) {
        codigos << a.toObject().value("codigo").toString();
        EXPECT_FALSE(a.toObject().value("texto").toString().isEmpty());
    }
    // The list is compared in order, so the warnings must come in this fixed order.
    EXPECT_EQ(codigos,
              (QStringList{"sin_firma", "texto_vacio", "sin_titulo", "sin_imagenes", "imagen_sin_comillas"}));
    // Absent values come out as JSON null, not as empty strings.
    EXPECT_TRUE(o.value("descarga").toObject().value("Nombre").isNull());
    EXPECT_TRUE(o.value("descarga").toObject().value("ArchivoPIC").isNull());
    EXPECT_EQ(o.value("Foto").toString(), " src=foto.jpg");
}

TEST(Tesvocheck, ConvertsStandardInputAsAPageIsRead)
{
    // Uppercase tags, a single non-ASCII byte, a CRLF inside a word, a doubly escaped ampersand
    // and a named entity.
    const QByteArray fragmento = "<P ALIGN=center>Ca\xF1o\r\nn &amp;amp; r&iacute;o</P>";
    // The CRLF inside the word disappears, joining it into "Cañon", "&amp;amp;" becomes a single
    // "&", and this mode puts two CRLF and six blanks before the paragraph.
    EXPECT_EQ(Cadena(Ejecutar({"--html2text"}, fragmento).texto),
              QString::fromUtf8("\r\n\r\n      Cañon & río "));
    // Downloader mode puts a single blank where the paragraph starts instead.
    EXPECT_EQ(Cadena(Ejecutar({"--downloader"}, fragmento).texto), QString::fromUtf8(" Cañon & río "));
    // <br> becomes a blank, and the trailing CRLF is dropped.
    EXPECT_EQ(Cadena(Ejecutar({"--html2line"}, "a<br>b\r\n").texto), "a b");
}

TEST(Tesvocheck, BadArgumentsAndMissingFiles)
{
    // Exit code 2 for usage errors and 1 for a missing file, with nothing written to standard
    // output.
    EXPECT_EQ(Ejecutar({}).codigo, 2);
    EXPECT_EQ(Ejecutar({"--otra"}).codigo, 2);
    const Salida s = Ejecutar({"/no/existe/tesvo1.htm"});
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.texto.isEmpty());
}

} // namespace

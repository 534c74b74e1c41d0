// The page reader: the number from the path, the quote cleaning, and the parts cut from page texts.
#include "common/Entorno.h"
#include "shared/Buscar.h"
#include "shared/PaginaTesvo.h"

#include "ImprimirQt.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
const QString P = QStringLiteral("\r\n\r\n      ");

struct CasoNumero
{
    const char* nombre;
    const char* ruta;
    int numero;
};

void PrintTo(const CasoNumero& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class NumeroPagina : public ::testing::TestWithParam<CasoNumero>
{
};

// In the cases below, the number comes from the three characters before the first dot of the file
// name, with non-digits counted as 0. "tesvoA1B" reads as 0, 1, 0, which gives 10. "/x/.htm" gives
// 0. With no dot, the last three characters are read, so "o42" gives 42.
TEST_P(NumeroPagina, ComesFromTheThreeCharactersBeforeTheDot)
{
    EXPECT_EQ(Numero_De_Ruta(U(GetParam().ruta)), GetParam().numero);
}

const CasoNumero kNumeros[] = {
    {"OneDigit", "C:\\KVTSS\\htmtesvo/indetes1-10\\tesvo7.htm", 7},
    {"TwoDigits", "C:\\KVTSS\\htmtesvo/indetes1-10\\tesvo07.htm", 7},
    {"ThreeDigits", "C:\\KVTSS\\htmtesvo/indetes1-10\\tesvo007.htm", 7},
    {"Hundreds", "/srv/kvt/htmtesvo/indetes121-130/tesvo123.htm", 123},
    {"DotInTheFolders", "/home/a.b/KVT.SS\\htmtesvo/indetes1-10\\tesvo005.htm", 5},
    {"FirstDotOfTheName", "/x/tesvo12.htm.bak", 12},
    {"OtherCharactersCountZero", "/x/tesvoA1B.htm", 10},
    {"NoDot", "/x/tesvo42", 42},
    {"ShortName", "5.htm", 5},
    {"NameIsTheDot", "/x/.htm", 0},
};

INSTANTIATE_TEST_SUITE_P(Casos, NumeroPagina, ::testing::ValuesIn(kNumeros),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The expected results show the value as the text after the first quote, up to the next quote or
// the end. "a\"b" gives "b", text with no quote comes back unchanged, and "\"\"" gives an empty
// string.
TEST(LimpiarComillas, KeepsWhatTheFirstQuotesEnclose)
{
    EXPECT_EQ(Limpiar_Comillas(U(" src=\"foto.jpg\" width=\"120\"")), U("foto.jpg"));
    EXPECT_EQ(Limpiar_Comillas(U("a\"b")), U("b"));
    EXPECT_EQ(Limpiar_Comillas(U("sin comillas")), U("sin comillas"));
    EXPECT_EQ(Limpiar_Comillas(U("\"\"")), U(""));
}

// The expected folder keeps the last '/' or '\\' and everything before it. A name with no
// separator gives an empty folder.
TEST(CarpetaDePagina, UpToTheLastSeparator)
{
    EXPECT_EQ(CarpetaPagina(U("/d/KVTSS\\htmtesvo/indetes1-10\\tesvo5.htm")),
              U("/d/KVTSS\\htmtesvo/indetes1-10\\"));
    EXPECT_EQ(CarpetaPagina(U("/d/htmtesvo/indec21-30/tesvo23.htm")), U("/d/htmtesvo/indec21-30/"));
    EXPECT_EQ(CarpetaPagina(U("tesvo5.htm")), U(""));
}

// A page as the format expects it: header, photo, title, three paragraphs (the second with a picture),
// the signature, and a heading with the footnote.
const QString kCompleta =
    U("<html><body BACKGROUND=\"../fondos/gotas.jpg\">"
      "<img src=\"../../fototesv/pulpo.jpg\" width=\"200\">"
      "<h5>El pulpo <i>com&uacute;n</i></h5>"
      "<p>Primer p&aacute;rrafo.</p>"
      "<p align=\"justify\">Segundo <img src=\"pulpo2.gif\" align=\"right\"> p&aacute;rrafo.</p>"
      "<p>Tercer p&aacute;rrafo.</p>"
      "<p align=\"right\">Fulvo Quenardi</p>"
      "<h5>Foto: archivo KVT</h5></body></html>");

// Positions in PaginaTesvo and LecturaDescarga are 1-based, so a mark is at indexOf + 1, and a
// missing mark gives 0.
qsizetype Pos(const QString& texto, const char* marca)
{
    return texto.indexOf(U(marca)) + 1;
}

TEST(CortarPagina, CompletePage)
{
    const PaginaTesvo p = Cortar_Pagina_Tesvo(kCompleta, U("/c/htmtesvo/indetes1-10/tesvo003.htm"));
    EXPECT_EQ(p.Numero, 3);
    EXPECT_EQ(p.Marca, Pos(kCompleta, "Quenardi"));
    EXPECT_EQ(p.InicioTexto, Pos(kCompleta, "Primer"));
    // FinTexto is the last character of the text, just before the "</p>" that opens the signature
    // paragraph.
    EXPECT_EQ(p.FinTexto, Pos(kCompleta, "</p><p align=\"right\">") - 1);
    // Both bounds are inclusive and 1-based, so the slice starts at InicioTexto - 1 and has
    // FinTexto - InicioTexto + 1 characters.
    EXPECT_EQ(p.Texto, kCompleta.mid(p.InicioTexto - 1, p.FinTexto - p.InicioTexto + 1));
    EXPECT_TRUE(p.Texto.startsWith(U("Primer")));
    EXPECT_TRUE(p.Texto.endsWith(U("Tercer p&aacute;rrafo.")));
    EXPECT_EQ(p.Titulo, U("El pulpo común"));
    EXPECT_EQ(p.Foto, U("../../fototesv/pulpo.jpg"));
    EXPECT_EQ(p.FotoTexto, U("pulpo2.gif"));
    EXPECT_EQ(p.FondoPagina, U("../fondos/gotas.jpg"));
    // The footnote is the heading that follows the signature. It keeps its opening tag and stops
    // before its closing tag.
    EXPECT_EQ(p.NotaAlPie, U("<h5>Foto: archivo KVT"));
}

// Each case changes one thing in a page and checks what follows from it.
struct CasoPagina
{
    const char* nombre;
    QString texto;
    std::function<void(const QString&, const PaginaTesvo&)> comprobar;
};

void PrintTo(const CasoPagina& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class CortePagina : public ::testing::TestWithParam<CasoPagina>
{
};

TEST_P(CortePagina, CutsThePartsByTheRules)
{
    const CasoPagina& caso = GetParam();
    // Each case reads its page under a fixed path, so only the page text changes between cases.
    caso.comprobar(caso.texto, Cortar_Pagina_Tesvo(caso.texto, U("/c/tesvo1.htm")));
}

const CasoPagina kPaginas[] = {
    {"NoParagraphNoRegion", U("<img src=\"a.jpg\"><h5>Sin texto</h5>Fulvo Quenardi<h5>Nota</h5>"),
     [](const QString& t, const PaginaTesvo& p) {
         // With no paragraph, the text start is the page length and the end stays 0, so the text
         // is empty.
         EXPECT_EQ(p.InicioTexto, t.size());
         EXPECT_EQ(p.FinTexto, 0);
         EXPECT_EQ(p.Texto, U(""));
         EXPECT_EQ(p.Foto, U("a.jpg"));
         EXPECT_EQ(p.Titulo, U("Sin texto"));
         EXPECT_EQ(p.NotaAlPie, U("<h5>Nota"));
     }},
    {"PictureWithoutQuotes", U("<img src=foto.jpg width=10><h5>T&iacute;tulo</h5><p>Texto.</p>quenardi"),
     [](const QString&, const PaginaTesvo& p) {
         // Without quotes, the picture is the whole attribute text of the tag.
         EXPECT_EQ(p.Foto, U(" src=foto.jpg width=10"));
         EXPECT_EQ(p.Titulo, U("Título"));
         EXPECT_EQ(p.Texto, U("Texto."));
     }},
    {"NoSignatureEveryClosedParagraph", U("<h5>Tt</h5><p>uno</p><p>dos</p><p>tres</p></body></html>"),
     [](const QString& t, const PaginaTesvo& p) {
         // Without a signature, Marca is the page length. The text then runs to the last "</p>"
         // and keeps the inner paragraph tags.
         EXPECT_EQ(p.Marca, t.size());
         EXPECT_EQ(p.Texto, U("uno</p><p>dos</p><p>tres"));
         EXPECT_EQ(p.NotaAlPie, U("")); // only tags between the text and the end
     }},
    {"OneLetterHeadingOnlyInPassTwo", U("<img src=\"a.jpg\"><h5>X</h5><p>Texto.</p>quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Titulo, U("X")); }},
    {"PassOneLooksAfterThePhotoFirst",
     U("<h5>Cabecera</h5><img src=\"a.jpg\"><h5>El t&iacute;tulo</h5><p>x</p>quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Titulo, U("El título")); }},
    {"PassTwoFromTheStart", U("<h5>Antes</h5><img src=\"a.jpg\"><h5> </h5><p>x</p>quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Titulo, U("Antes")); }},
    {"HeadingAfterTheTextIsNoTitle", U("<img src=\"a.jpg\"><p>x</p><h5>Tarde</h5>quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Titulo, U("")); }},
    {"TitleConvertedTwice", U("<h5>A &amp;amp;nbsp; B<br>C</h5><p>x</p>quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Titulo, U("A \u00A0 B\r\n C")); }},
    {"PhotoAfterTheTextIsNoPhoto", U("<h5>Tt</h5><p>x</p><img src=\"tarde.jpg\">quenardi"),
     [](const QString&, const PaginaTesvo& p) {
         EXPECT_EQ(p.Foto, U(""));
         EXPECT_EQ(p.FotoTexto, U(""));
     }},
    {"ParagraphClosedAfterTheSignatureStopsTheRegion", U("<p>uno</p><p>dos quenardi</p><p>tres</p>"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.Texto, U("uno")); }},
    {"FirstParagraphTagAfterTheSignature", U("<h5>Tt</h5>quenardi<p>uno</p>"),
     [](const QString& t, const PaginaTesvo& p) {
         // A "<p>" that comes only after the signature does not open the text.
         EXPECT_EQ(p.InicioTexto, t.size());
         EXPECT_EQ(p.Texto, U(""));
     }},
    {"UnclosedParagraph", U("<h5>Tt</h5><p>uno quenardi"),
     [](const QString&, const PaginaTesvo& p) {
         // "<h5>Tt</h5>" takes 11 characters and "<p>" takes positions 12 to 14, so the text
         // starts at 15. With no closing "</p>", FinTexto stays 0 and the text is empty.
         EXPECT_EQ(p.InicioTexto, 15);
         EXPECT_EQ(p.FinTexto, 0);
         EXPECT_EQ(p.Texto, U(""));
     }},
    {"FooterBetweenRaruduvAndLiviana",
     U("<p>Texto.</p><p>Fulvo Quenardi</p><p><a href=\"http://raruduv.example/\">raruduv</a></p>"
       "  Fotos de <b>Ana   Pe&ntilde;a</b>, buzo. <br><font size=1>versi&oacute;n liviana</font>"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.NotaAlPie, U("Fotos de  Ana Peña , buzo.")); }},
    {"FooterWithoutLivianaFallsBack",
     U("<p>Texto.</p> Gracias a los buzos de la escuela. Fulvo Quenardi<p>raruduv</p>nada"),
     [](const QString&, const PaginaTesvo& p) {
         // With no "liviana" after "raruduv", the footnote falls back to the text after the last
         // "</p>", without the leading blank. It ends at the "F" of the signature.
         EXPECT_EQ(p.NotaAlPie, U("Gracias a los buzos de la escuela. F"));
     }},
    {"HeadingWithoutClosingGivesTheFallback", U("<p>Texto.</p>Notas del autor: Fulvo Quenardi<h5>sin cierre"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.NotaAlPie, U("Notas del autor: F")); }},
    {"ShortFallbackDropped", U("<p>Texto.</p>Fin Fulvo Quenardi"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.NotaAlPie, U("")); }},
    {"LivianaNearTheStart", U("quenardi raruduv</p>x liviana"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.NotaAlPie, U("")); }},
    {"BackgroundAnyCaseFirstOnly", U("<body background=\"uno.jpg\"><table Background=\"dos.jpg\">"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.FondoPagina, U("uno.jpg")); }},
    {"BackgroundWithoutQuotes", U("<body background=uno.jpg>"),
     [](const QString&, const PaginaTesvo& p) { EXPECT_EQ(p.FondoPagina, U("")); }},
    {"EmptyPage", U(""),
     [](const QString&, const PaginaTesvo& p) {
         // An empty page gives Marca 0, its length.
         EXPECT_EQ(p.Marca, 0);
         EXPECT_EQ(p.Texto, U(""));
         EXPECT_EQ(p.Titulo, U(""));
         EXPECT_EQ(p.NotaAlPie, U(""));
     }},
};

INSTANTIATE_TEST_SUITE_P(Casos, CortePagina, ::testing::ValuesIn(kPaginas),
                         [](const auto& info) { return std::string(info.param.nombre); });

class LeerPagina : public ::testing::Test
{
protected:
    // Test files are written under entorno.Raiz(), and each fixture instance gets its own Entorno.
    Entorno entorno;
    QString carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
};

TEST_F(LeerPagina, ReadsWindows1252LinesJoinedWithoutSeparators)
{
    // Byte F1 is "ñ" in Windows-1252. "\r\n", "\n" and "\r" all end lines, and the lines are
    // joined with nothing between them, so "ca\xF1o" and "n" read as "cañon".
    EscribirArchivo(carpeta + QStringLiteral("/htmtesvo/indetes1-10/tesvo05.htm"),
                    "<h5>El ca\xF1o\r\nn</h5>\r\n<p>pala\r\nbra\nsuelta\rmente</p>\r\nFulvo Quenardi\r\n");
    // The page is written with '/' but read through a path that mixes '\\' and '/'. The number 5
    // comes from "05".
    const PaginaTesvo p = Leer_Pagina_Tesvo(carpeta + QStringLiteral("\\htmtesvo/indetes1-10\\tesvo05.htm"));
    EXPECT_EQ(p.Numero, 5);
    EXPECT_EQ(p.Titulo, U("El cañon"));
    EXPECT_EQ(p.Texto, U("palabrasueltamente"));
}

TEST_F(LeerPagina, MissingFileGivesAnEmptyPage)
{
    // The page number is still taken from the path even though the file is missing.
    const PaginaTesvo p = Leer_Pagina_Tesvo(carpeta + QStringLiteral("\\htmtesvo/indetes1-10\\tesvo9.htm"));
    EXPECT_EQ(p.Numero, 9);
    EXPECT_EQ(p.Marca, 0);
    EXPECT_EQ(p.Texto, U(""));
    EXPECT_EQ(p.Foto, U(""));
}

TEST_F(LeerPagina, LongFileIsCutTo32767Characters)
{
    QByteArray pagina = "<h5>Largo</h5><p>";
    while (pagina.size() < 100000)
        pagina += "Una linea de texto sobre el mar.\r\n";
    pagina += "</p>Fulvo Quenardi";
    const QString ruta = carpeta + QStringLiteral("/tesvo1.htm");
    EscribirArchivo(ruta, pagina);
    // The file grows past 100000 bytes, but only kLargoMaximoPagina characters are read.
    EXPECT_EQ(Leer_Texto_Pagina(ruta).size(), kLargoMaximoPagina);
    const PaginaTesvo p = Leer_Pagina_Tesvo(ruta);
    EXPECT_EQ(p.Titulo, U("Largo"));
    EXPECT_EQ(p.Marca, kLargoMaximoPagina); // the signature lies beyond the part read
    // With the signature cut off, no closing "</p>" comes before the mark, so the end stays 0.
    EXPECT_EQ(p.FinTexto, 0);
}

TEST(LecturaDescarga, WhatTheHarvestTakesFromAPage)
{
    const LecturaDescarga l = Leer_Pagina_Descarga(kCompleta);
    // The downloader mark is at the full "Fulvo Quenardi", whereas the saver mark is at
    // "Quenardi".
    EXPECT_EQ(l.marca, Pos(kCompleta, "Fulvo Quenardi"));
    // The text start is the first character after the "<p>" tag, that is 3 characters past its
    // '<'.
    EXPECT_EQ(l.inicioTexto, Pos(kCompleta, "<p>Primer") + 3);
    EXPECT_EQ(l.primerValor, Pos(kCompleta, "../../fototesv"));
    // One value per tag: the search goes on after the value, so "200" and "right" are not taken.
    EXPECT_EQ(l.imagenes, (QStringList{U("../../fototesv/pulpo.jpg"), U("pulpo2.gif")}));
    EXPECT_TRUE(l.hayTitulo);
    EXPECT_EQ(l.titulo, U("El pulpo común"));
    // The expected photo is the first image value.
    EXPECT_EQ(l.archivoPIC, U("../../fototesv/pulpo.jpg"));
    EXPECT_EQ(l.fondo, U("../fondos/gotas.jpg"));
}

TEST(LecturaDescarga, DiffersFromTheSaverWhereTheFormatSays)
{
    // The body opens only at "<p>" exactly and the marker needs the first name, so the downloader finds
    // its title after the photo; for the saver the "<P ALIGN" tag inside that heading opens the text,
    // so the heading is not closed before it and its title is the first heading of the page.
    const QString t = U("<h5>T1</h5><img src=\"a.jpg\"><h5><P ALIGN=center>Dos</h5><p align=x>quenardi "
                        "<p>cuerpo Fulvo Quenardi");
    const LecturaDescarga l = Leer_Pagina_Descarga(t);
    EXPECT_EQ(l.marca, Pos(t, "Fulvo"));
    EXPECT_EQ(l.inicioTexto, Pos(t, "<p>cuerpo") + 3);
    EXPECT_EQ(l.titulo, U("Dos"));
    // The expected file name here carries a leading '/', unlike the "../../" value of the full
    // page.
    EXPECT_EQ(l.archivoPIC, U("/a.jpg"));
    const PaginaTesvo p = Cortar_Pagina_Tesvo(t, U("tesvo1.htm"));
    EXPECT_EQ(p.Marca, Pos(t, "quenardi"));
    EXPECT_EQ(p.Titulo, U("T1"));
}

TEST(LecturaDescarga, PicturesWithoutValuesAndNoTitle)
{
    const QString t = U("<img src=a.jpg><p>x</p><img src=\"b.gif\"><h5>Tarde</h5>");
    const LecturaDescarga l = Leer_Pagina_Descarga(t);
    // "src=a.jpg" has no quoted value, so only "b.gif" is listed. A heading after the text gives
    // no title.
    EXPECT_EQ(l.imagenes, QStringList{U("b.gif")});
    EXPECT_FALSE(l.hayTitulo);
    EXPECT_EQ(l.archivoPIC, U("/b.gif"));
    const LecturaDescarga sinFotos = Leer_Pagina_Descarga(U("<h5>Titulo</h5><p>x</p>"));
    EXPECT_TRUE(sinFotos.imagenes.isEmpty());
    EXPECT_FALSE(sinFotos.hayTitulo);
    // With no image on the page, primerValor stays 0.
    EXPECT_EQ(sinFotos.primerValor, 0);
}

} // namespace

// HTML to text: the entity table against the W3C entity files, the conversions on a table of fragments,
// and the fast single-pass steps against a literal form of the rules on generated fragments.
#include "shared/Buscar.h"
#include "shared/HTML2Text.h"

#include "ImprimirQt.h"
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

const QString P = QStringLiteral("\r\n\r\n      "); // paragraph break
const QString L = QStringLiteral("\r\n      ");     // line break

QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Reads the HTML 4.01 entity files installed with w3c-sgml-lib and fails, naming the file, if any
// is missing. The rows are collected in file order, so the table is checked for both content and
// order.
TEST(EntidadesHtml, TableFollowsTheW3CEntityFiles)
{
    const QString carpeta = QStringLiteral("/usr/share/xml/w3c-sgml-lib/schema/dtd/REC-html401-19991224/");
    // Captures the entity name and its decimal code from each declaration of the form <!ENTITY
    // name CDATA "&#code;">.
    static const QRegularExpression fila(QStringLiteral("<!ENTITY\\s+(\\w+)\\s+CDATA\\s+\"&#(\\d+);\""));
    std::vector<std::pair<QString, int>> esperadas;
    for (const char* nombre : {"HTMLlat1.ent", "HTMLsymbol.ent", "HTMLspecial.ent"}) {
        QFile archivo(carpeta + QLatin1String(nombre));
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << "w3c-sgml-lib is not installed: " << nombre;
        const QString texto = QString::fromLatin1(archivo.readAll());
        for (auto m = fila.globalMatch(texto); m.hasNext();) {
            const auto r = m.next();
            esperadas.emplace_back(r.captured(1), r.captured(2).toInt());
        }
    }
    // A fixed count of 252 makes any change in the installed files fail here rather than shift
    // every row comparison below.
    ASSERT_EQ(esperadas.size(), 252u);
    ASSERT_EQ(esperadas.back().first, "euro");
    // "euro" is the last declaration found and the table leaves it out. This is why "&euro;" stays
    // unchanged in UnknownReferencesStay.
    esperadas.pop_back();

    const auto tabla = Tabla_Entidades();
    ASSERT_EQ(tabla.size(), esperadas.size());
    // Order matters because literal::Convertir applies the rows one after another. For example,
    // "&amp;lt;" becomes "<" because the lt row comes after amp, while "&amp;nbsp;" stays "&nbsp;"
    // because nbsp comes before amp.
    for (std::size_t i = 0; i < tabla.size(); ++i) {
        EXPECT_EQ(QString::fromUtf16(tabla[i].nombre), esperadas[i].first) << "row " << i;
        EXPECT_EQ(int(tabla[i].codigo), esperadas[i].second) << "row " << i;
    }
}

// One fragment with its expected output from the screen-saver conversion, the single-line
// conversion and the downloader conversion.
struct CasoHtml
{
    const char* nombre;
    QString entrada;
    QString texto;       // Html_A_Texto, screen saver
    QString linea;       // Html_A_Linea
    QString descargador{}; // Html_A_Texto, downloader; null: same as `texto`
};

// Makes gtest print only the case name in failures instead of the raw struct bytes.
void PrintTo(const CasoHtml& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class ConversionHtml : public ::testing::TestWithParam<CasoHtml>
{
};

TEST_P(ConversionHtml, GivesTheExpectedText)
{
    const CasoHtml& caso = GetParam();
    EXPECT_EQ(Html_A_Texto(caso.entrada), caso.texto);
    EXPECT_EQ(Html_A_Linea(caso.entrada), caso.linea);
    // In kCasos, the downloader differs from the saver only where a tag merely begins with "<p",
    // such as "<P ALIGN" or "<pre". The saver turns it into a paragraph break; the downloader
    // treats it as a plain tag and turns it into a blank.
    EXPECT_EQ(Html_A_Texto(caso.entrada, VarianteHtml::Descargador),
              caso.descargador.isNull() ? caso.texto : caso.descargador);
}

const CasoHtml kCasos[] = {
    {"ParagraphsTagsQuotesAccents",
     U("<p>El delf&iacute;n <b>rosado</b><br>vive   en &quot;r&iacute;os&quot;</p>"),
     P + U("El delfín  rosado ") + L + U("vive en \"ríos\" "), U(" El delfín  rosado  vive en \"ríos\" ")},
    {"ParagraphWithAttributes", U("<P ALIGN=center>Hola</P>"), P + U("Hola "), U(" Hola "), U(" Hola ")},
    {"AnyTagBeginningWithP", U("<pre>x</pre>"), P + U("x "), U(" x "), U(" x ")},
    {"ClosingAndOtherLineBreaksAreBlanks", U("a<br/>b<BR>c"), U("a b") + L + U("c"), U("a b c")},
    {"AcuteCapital", U("&Aacute;"), U("Á"), U("Á")},
    {"AcuteNameInAnyCase", U("&aACUTE;"), U("á"), U("á")},
    {"AcuteTakesWhateverIsTwoBefore", U("xaacute;"), U("á"), U("á")},
    {"AcuteWithOneCharacterBeforeStays", U("aacute;"), U("aacute;"), U("aacute;")},
    {"AcuteAfterAnInsertedVowel", U("x&eacute;eacute;z"), U("xéz"), U("xéz")},
    {"AcuteOfOtherLetterIsStar", U("&yacute; &Yacute;"), U("* *"), U("* *")},
    {"BareAcuteIsStar", U("a&acute;b"), U("a*b"), U("a*b")},
    {"BareAcuteAtTheStartReachesTheTable", U("&acute;"), U("´"), U("´")},
    {"GraveFromTheTable", U("&Agrave;&agrave;"), U("Àà"), U("Àà")},
    {"Ntilde", U("ESPA&Ntilde;A a&ntilde;o &NTILDE; &nTILDE;"), U("ESPAÑA año Ñ ñ"), U("ESPAÑA año Ñ ñ")},
    {"Uuml", U("ping&uuml;ino &Uuml;"), U("pingüino Ü"), U("pingüino Ü")},
    {"Iquest", U("&iquest;Qu&eacute;?"), U("¿Qué?"), U("¿Qué?")},
    {"IquestInsideAWord", U("xiquesty"), U("¿"), U("¿")},
    {"IquestWithoutACharacterBefore", U("iquest;x"), U("iquest;x"), U("iquest;x")},
    {"IquestAfterAnInsertedMark", U("&iquest;iquest;x"), U("¿x"), U("¿x")},
    {"QuotAtTheEnd", U("di &quot"), U("di \""), U("di \"")},
    {"QuotTakesTheNextCharacter", U("&quot&quot;"), U("\"quot;"), U("\"quot;")},
    {"QuotAnyCase", U("&QUOT;x&Quot;"), U("\"x\""), U("\"x\"")},
    {"LessThanAlone", U("x < y"), U("x < y"), U("x < y")},
    {"UnclosedTagStays", U("a <b"), U("a <b"), U("a <b")},
    {"UnclosedParagraphStays", U("a <p class"), U("a <p class"), U("a <p class")},
    {"TagUpToTheFirstGreaterThan", U("a<b<c>d"), U("a d"), U("a d")},
    {"BlanksFromTagsAreNotJoined", U("a <b> c"), U("a   c"), U("a   c")},
    {"EntitiesAfterTags", U("&lt;b&gt;"), U("<b>"), U("<b>")},
    {"EscapedParagraphIsText", U("&lt;p&gt;"), U("<p>"), U("<p>")},
    {"UnknownReferencesStay", U("&#225; &euro; &NBSP; &foo;"), U("&#225; &euro; &NBSP; &foo;"),
     U("&#225; &euro; &NBSP; &foo;")},
    {"NoBreakSpaceIsNotJoined", U("a&nbsp;&nbsp;b"), U("a\u00A0\u00A0b"), U("a\u00A0\u00A0b")},
    {"DashAndGreek", U("&ndash;&alpha;&Omega;&hearts;"), U("\u2013\u03B1\u03A9\u2665"),
     U("\u2013\u03B1\u03A9\u2665")},
    {"AmpDecodedAgain", U("&amp;amp;"), U("&"), U("&")},
    {"AmpThenLaterRow", U("&amp;lt;"), U("<"), U("<")},
    {"AmpThenEarlierRowStays", U("&amp;nbsp;"), U("&nbsp;"), U("&nbsp;")},
    {"RowsAreCaseExact", U("&Delta;&delta;&DELTA;"), U("\u0394\u03B4&DELTA;"), U("\u0394\u03B4&DELTA;")},
    {"TrimOnlyBlanks", U("  \tx\t  "), U("\tx\t"), U("\tx\t")},
    {"BlanksAroundLineEndsStay", U("a \r\n  b"), U("a \r\n b"), U("a \r\n b")},
    {"Empty", U(""), U(""), U("")},
    {"BlanksOnly", U("     "), U(""), U("")},
};

INSTANTIATE_TEST_SUITE_P(Casos, ConversionHtml, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Given 40000 'x', "<b>" becomes " ", "&aacute;" becomes "á", and "&amp;lt;" becomes "&lt;" and
// then "<". That gives 40000 + 3 characters, so nothing is cut at 32767.
TEST(ConversionHtmlLarga, TextsBeyond32767CharactersAreConvertedWhole)
{
    const QString entrada = QString(40000, QLatin1Char('x')) + U("<b>&aacute;&amp;lt;");
    const QString texto = Html_A_Texto(entrada);
    EXPECT_EQ(texto.size(), 40000 + 3);
    EXPECT_TRUE(texto.endsWith(U("x á<")));
}

// The rules as written: search from a position, replace in place, search again where the rule says.
namespace literal {

qsizetype Buscar(const QString& t, QStringView patron, qsizetype desde, bool exacto = false)
{
    // Unless exacto is set, the search runs on the Minusculas form of the text, so lowercase
    // patterns match any case. Entity rows pass exacto because they are case-exact.
    return (exacto ? t : Minusculas(t)).indexOf(patron, desde);
}

QString Comillas(QString t)
{
    // The search resumes at the inserted quote, so "&quot&quot;" gives "\"" followed by "quot;".
    // At the end of the text, fewer than 6 characters are replaced, so "&quot" alone still
    // converts.
    for (qsizetype h, n = 0; (h = Buscar(t, u"&quot", n)) >= 0; n = h)
        t.replace(h, std::min<qsizetype>(6, t.size() - h), U("\""));
    return t;
}

QString Agudos(QString t)
{
    static const QString vocales = U("aeiouAEIOU"), agudas = U("áéíóúÁÉÍÓÚ");
    qsizetype n = 0;
    // "xaacute;" has a match at 2 with 'a' before it, so characters 0..7 become "á". A match
    // before index 2 is skipped, so "aacute;" stays as it is.
    for (qsizetype h; (h = Buscar(t, u"acute;", n)) >= 0;) {
        if (h < 2) {
            n = h + 1;
            continue;
        }
        const qsizetype v = vocales.indexOf(t[h - 1]);
        if (v >= 0) {
            t.replace(h - 2, 8, agudas[v]);
            // The search resumes at the inserted vowel. In "x&eacute;eacute;z", the first "é" plus
            // "eacute;" then match again, giving "xéz".
            n = h - 2;
        } else {
            // If the character before is not a vowel, the replacement starts at a nearby '&'.
            // "a&acute;b" replaces from index 1, giving "a*b". "&yacute;" replaces from index 0,
            // giving "*".
            const qsizetype desde = t[h - 1] == u'&' ? h - 1 : t[h - 2] == u'&' ? h - 2 : h;
            t.replace(desde, h + 6 - desde, U("*"));
            n = desde;
        }
    }
    return t;
}

QString Interrogacion(QString t)
{
    qsizetype n = 0;
    for (qsizetype h; (h = Buscar(t, u"iquest", n)) >= 0;) {
        // The mark needs one character before the match and at least one after it. The character
        // before and the 6 letters plus the next character are then replaced, so "xiquesty"
        // becomes "¿".
        if (h >= 1 && h + 6 < t.size()) {
            t.replace(h - 1, 8, U("¿"));
            n = h;
        } else {
            n = h + 1;
        }
    }
    return t;
}

QString Letra(QString t, QStringView ref, const QString& mayuscula, const QString& minuscula)
{
    for (qsizetype h, n = 0; (h = Buscar(t, ref, n)) >= 0; n = h)
        t.replace(h, ref.size(), t[h + 1].isUpper() ? mayuscula : minuscula);
    return t;
}

QString Reemplazar(QString t, QStringView patron, const QString& por, qsizetype salto)
{
    // After each replacement, the search resumes salto characters past the start of the inserted
    // text.
    for (qsizetype h, n = 0; (h = Buscar(t, patron, n)) >= 0; n = h + salto)
        t.replace(h, patron.size(), por);
    return t;
}

QString Etiquetas(QString t, QStringView inicio, const QString& por)
{
    // Replaces from each opening found up to the first '>' after it. An opening with no later '>'
    // is left as it is, so "a <b" stays "a <b".
    for (qsizetype h, n = 0; (h = Buscar(t, inicio, n)) >= 0; n = h + 1) {
        const qsizetype g = t.indexOf(u'>', h);
        if (g >= 0)
            t.replace(h, g - h + 1, por);
    }
    return t;
}

QString Convertir(const QString& entrada, bool parrafos, bool segundaPasada)
{
    QString t = Comillas(entrada);
    t = Agudos(t);
    t = Interrogacion(t);
    t = Letra(t, u"&ntilde;", U("Ñ"), U("ñ"));
    t = Letra(t, u"&uuml;", U("Ü"), U("ü"));
    t = Recortar(t);
    // Blanks are collapsed before tags turn into blanks, which is why "a <b> c" keeps three
    // spaces. Tabs and line ends are not touched.
    for (qsizetype h, n = 0; (h = t.indexOf(U("  "), n)) >= 0; n = h)
        t.replace(h, 2, U(" "));
    if (parrafos) {
        t = Reemplazar(t, u"<p>", P, 5);
        if (segundaPasada)
            t = Etiquetas(t, u"<p", P);
        t = Reemplazar(t, u"<br>", L, 3);
    }
    t = Etiquetas(t, u"<", U(" "));
    // Each row is applied once, in table order. After a replacement, the search resumes at the
    // inserted character, so "&amp;amp;" becomes "&amp;" and then "&".
    for (const EntidadHtml& e : Tabla_Entidades()) {
        const QString ref = QLatin1Char('&') + QString::fromUtf16(e.nombre) + QLatin1Char(';');
        for (qsizetype h, n = 0; (h = Buscar(t, ref, n, true)) >= 0; n = h)
            t.replace(h, ref.size(), QChar(e.codigo));
    }
    return t;
}

} // namespace literal

TEST(ConversionHtmlGenerada, SameAsTheLiteralRulesOnGeneratedFragments)
{
    const QStringList piezas = {
        U("<p>"),      U("<P "),        U("<p"),        U(">"),        U("</p>"),   U("<br>"),
        U("<BR>"),     U("<b>"),        U("<"),         U("&quot"),    U("&quot;"), U(";"),
        U("&"),        U("acute;"),     U("a"),         U("A"),        U("y"),      U("e"),
        U("iquest"),   U("&ntilde;"),   U("&NTILDE;"),  U("&uuml;"),   U("amp;"),   U("&amp;"),
        U("lt;"),      U("nbsp;"),      U("&nbsp;"),    U(" "),        U("  "),     U("\r\n"),
        U("\t"),       U("x"),          U("&Agrave;"),  U("&alpha;"),  U("&euro;"), U("&#225;"),
        U("ñ"),        U("&thetasym;"), U("&amp;amp;"), U("&eacute;"), U("&lt;"),   U("gt;"),
        U("&Yacute;"), U("<h5>"),       U("</h5>"),     U("İ")};
    // The fixed seed keeps every run generating the same 3000 inputs of 1 to 30 pieces, so a
    // failure can be replayed from the printed input.
    std::mt19937 azar(20240607);
    for (int i = 0; i < 3000; ++i) {
        QString entrada;
        const int n = 1 + int(azar() % 30);
        for (int k = 0; k < n; ++k)
            entrada += piezas[azar() % piezas.size()];
        // The saver uses paragraphs plus the second "<p" pass, the downloader uses paragraphs
        // without that pass, and the line form uses no paragraph handling.
        ASSERT_EQ(Html_A_Texto(entrada), literal::Convertir(entrada, true, true)) << entrada.toStdString();
        ASSERT_EQ(Html_A_Texto(entrada, VarianteHtml::Descargador), literal::Convertir(entrada, true, false))
            << entrada.toStdString();
        ASSERT_EQ(Html_A_Linea(entrada), literal::Convertir(entrada, false, false)) << entrada.toStdString();
    }
}

} // namespace

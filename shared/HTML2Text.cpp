#include "shared/HTML2Text.h"

#include "shared/Buscar.h"

#include <QHash>
#include <QStringView>

#include <array>
#include <vector>

namespace {

constexpr EntidadHtml kEntidades[] = {
    {u"nbsp", 0x00A0},    {u"iexcl", 0x00A1},   {u"cent", 0x00A2},     {u"pound", 0x00A3},
    {u"curren", 0x00A4},  {u"yen", 0x00A5},     {u"brvbar", 0x00A6},   {u"sect", 0x00A7},
    {u"uml", 0x00A8},     {u"copy", 0x00A9},    {u"ordf", 0x00AA},     {u"laquo", 0x00AB},
    {u"not", 0x00AC},     {u"shy", 0x00AD},     {u"reg", 0x00AE},      {u"macr", 0x00AF},
    {u"deg", 0x00B0},     {u"plusmn", 0x00B1},  {u"sup2", 0x00B2},     {u"sup3", 0x00B3},
    {u"acute", 0x00B4},   {u"micro", 0x00B5},   {u"para", 0x00B6},     {u"middot", 0x00B7},
    {u"cedil", 0x00B8},   {u"sup1", 0x00B9},    {u"ordm", 0x00BA},     {u"raquo", 0x00BB},
    {u"frac14", 0x00BC},  {u"frac12", 0x00BD},  {u"frac34", 0x00BE},   {u"iquest", 0x00BF},
    {u"Agrave", 0x00C0},  {u"Aacute", 0x00C1},  {u"Acirc", 0x00C2},    {u"Atilde", 0x00C3},
    {u"Auml", 0x00C4},    {u"Aring", 0x00C5},   {u"AElig", 0x00C6},    {u"Ccedil", 0x00C7},
    {u"Egrave", 0x00C8},  {u"Eacute", 0x00C9},  {u"Ecirc", 0x00CA},    {u"Euml", 0x00CB},
    {u"Igrave", 0x00CC},  {u"Iacute", 0x00CD},  {u"Icirc", 0x00CE},    {u"Iuml", 0x00CF},
    {u"ETH", 0x00D0},     {u"Ntilde", 0x00D1},  {u"Ograve", 0x00D2},   {u"Oacute", 0x00D3},
    {u"Ocirc", 0x00D4},   {u"Otilde", 0x00D5},  {u"Ouml", 0x00D6},     {u"times", 0x00D7},
    {u"Oslash", 0x00D8},  {u"Ugrave", 0x00D9},  {u"Uacute", 0x00DA},   {u"Ucirc", 0x00DB},
    {u"Uuml", 0x00DC},    {u"Yacute", 0x00DD},  {u"THORN", 0x00DE},    {u"szlig", 0x00DF},
    {u"agrave", 0x00E0},  {u"aacute", 0x00E1},  {u"acirc", 0x00E2},    {u"atilde", 0x00E3},
    {u"auml", 0x00E4},    {u"aring", 0x00E5},   {u"aelig", 0x00E6},    {u"ccedil", 0x00E7},
    {u"egrave", 0x00E8},  {u"eacute", 0x00E9},  {u"ecirc", 0x00EA},    {u"euml", 0x00EB},
    {u"igrave", 0x00EC},  {u"iacute", 0x00ED},  {u"icirc", 0x00EE},    {u"iuml", 0x00EF},
    {u"eth", 0x00F0},     {u"ntilde", 0x00F1},  {u"ograve", 0x00F2},   {u"oacute", 0x00F3},
    {u"ocirc", 0x00F4},   {u"otilde", 0x00F5},  {u"ouml", 0x00F6},     {u"divide", 0x00F7},
    {u"oslash", 0x00F8},  {u"ugrave", 0x00F9},  {u"uacute", 0x00FA},   {u"ucirc", 0x00FB},
    {u"uuml", 0x00FC},    {u"yacute", 0x00FD},  {u"thorn", 0x00FE},    {u"yuml", 0x00FF},
    {u"fnof", 0x0192},    {u"Alpha", 0x0391},   {u"Beta", 0x0392},     {u"Gamma", 0x0393},
    {u"Delta", 0x0394},   {u"Epsilon", 0x0395}, {u"Zeta", 0x0396},     {u"Eta", 0x0397},
    {u"Theta", 0x0398},   {u"Iota", 0x0399},    {u"Kappa", 0x039A},    {u"Lambda", 0x039B},
    {u"Mu", 0x039C},      {u"Nu", 0x039D},      {u"Xi", 0x039E},       {u"Omicron", 0x039F},
    {u"Pi", 0x03A0},      {u"Rho", 0x03A1},     {u"Sigma", 0x03A3},    {u"Tau", 0x03A4},
    {u"Upsilon", 0x03A5}, {u"Phi", 0x03A6},     {u"Chi", 0x03A7},      {u"Psi", 0x03A8},
    {u"Omega", 0x03A9},   {u"alpha", 0x03B1},   {u"beta", 0x03B2},     {u"gamma", 0x03B3},
    {u"delta", 0x03B4},   {u"epsilon", 0x03B5}, {u"zeta", 0x03B6},     {u"eta", 0x03B7},
    {u"theta", 0x03B8},   {u"iota", 0x03B9},    {u"kappa", 0x03BA},    {u"lambda", 0x03BB},
    {u"mu", 0x03BC},      {u"nu", 0x03BD},      {u"xi", 0x03BE},       {u"omicron", 0x03BF},
    {u"pi", 0x03C0},      {u"rho", 0x03C1},     {u"sigmaf", 0x03C2},   {u"sigma", 0x03C3},
    {u"tau", 0x03C4},     {u"upsilon", 0x03C5}, {u"phi", 0x03C6},      {u"chi", 0x03C7},
    {u"psi", 0x03C8},     {u"omega", 0x03C9},   {u"thetasym", 0x03D1}, {u"upsih", 0x03D2},
    {u"piv", 0x03D6},     {u"bull", 0x2022},    {u"hellip", 0x2026},   {u"prime", 0x2032},
    {u"Prime", 0x2033},   {u"oline", 0x203E},   {u"frasl", 0x2044},    {u"weierp", 0x2118},
    {u"image", 0x2111},   {u"real", 0x211C},    {u"trade", 0x2122},    {u"alefsym", 0x2135},
    {u"larr", 0x2190},    {u"uarr", 0x2191},    {u"rarr", 0x2192},     {u"darr", 0x2193},
    {u"harr", 0x2194},    {u"crarr", 0x21B5},   {u"lArr", 0x21D0},     {u"uArr", 0x21D1},
    {u"rArr", 0x21D2},    {u"dArr", 0x21D3},    {u"hArr", 0x21D4},     {u"forall", 0x2200},
    {u"part", 0x2202},    {u"exist", 0x2203},   {u"empty", 0x2205},    {u"nabla", 0x2207},
    {u"isin", 0x2208},    {u"notin", 0x2209},   {u"ni", 0x220B},       {u"prod", 0x220F},
    {u"sum", 0x2211},     {u"minus", 0x2212},   {u"lowast", 0x2217},   {u"radic", 0x221A},
    {u"prop", 0x221D},    {u"infin", 0x221E},   {u"ang", 0x2220},      {u"and", 0x2227},
    {u"or", 0x2228},      {u"cap", 0x2229},     {u"cup", 0x222A},      {u"int", 0x222B},
    {u"there4", 0x2234},  {u"sim", 0x223C},     {u"cong", 0x2245},     {u"asymp", 0x2248},
    {u"ne", 0x2260},      {u"equiv", 0x2261},   {u"le", 0x2264},       {u"ge", 0x2265},
    {u"sub", 0x2282},     {u"sup", 0x2283},     {u"nsub", 0x2284},     {u"sube", 0x2286},
    {u"supe", 0x2287},    {u"oplus", 0x2295},   {u"otimes", 0x2297},   {u"perp", 0x22A5},
    {u"sdot", 0x22C5},    {u"lceil", 0x2308},   {u"rceil", 0x2309},    {u"lfloor", 0x230A},
    {u"rfloor", 0x230B},  {u"lang", 0x2329},    {u"rang", 0x232A},     {u"loz", 0x25CA},
    {u"spades", 0x2660},  {u"clubs", 0x2663},   {u"hearts", 0x2665},   {u"diams", 0x2666},
    {u"quot", 0x0022},    {u"amp", 0x0026},     {u"lt", 0x003C},       {u"gt", 0x003E},
    {u"OElig", 0x0152},   {u"oelig", 0x0153},   {u"Scaron", 0x0160},   {u"scaron", 0x0161},
    {u"Yuml", 0x0178},    {u"circ", 0x02C6},    {u"tilde", 0x02DC},    {u"ensp", 0x2002},
    {u"emsp", 0x2003},    {u"thinsp", 0x2009},  {u"zwnj", 0x200C},     {u"zwj", 0x200D},
    {u"lrm", 0x200E},     {u"rlm", 0x200F},     {u"ndash", 0x2013},    {u"mdash", 0x2014},
    {u"lsquo", 0x2018},   {u"rsquo", 0x2019},   {u"sbquo", 0x201A},    {u"ldquo", 0x201C},
    {u"rdquo", 0x201D},   {u"bdquo", 0x201E},   {u"dagger", 0x2020},   {u"Dagger", 0x2021},
    {u"permil", 0x2030},  {u"lsaquo", 0x2039},  {u"rsaquo", 0x203A},
};

const QString kSangria = QStringLiteral("      ");
const QString kSaltoParrafo = QStringLiteral("\r\n\r\n") + kSangria;
const QString kSaltoLinea = QStringLiteral("\r\n") + kSangria;

// Every step searches a lowered copy of its input: one character lowered to one character, so that
// positions in the copy are positions in the text.
QString Bajar(const QString& texto)
{
    QString bajo(texto.size(), Qt::Uninitialized);
    QChar* destino = bajo.data();
    for (qsizetype i = 0; i < texto.size(); ++i)
        destino[i] = texto[i].toLower();
    return bajo;
}

// A step reads its input from left to right and writes the result into `hecho`: the text as the step
// has left it up to the current search position is `hecho` followed by the rest of the input. A
// replacement may reach back into `hecho` (the characters before a hit) but never changes what lies
// ahead, so searching the untouched input finds the hits that the text itself would show.
struct Paso
{
    explicit Paso(const QString& entrada) : texto(entrada), bajo(Bajar(entrada))
    {
        hecho.reserve(entrada.size());
    }

    const QString& texto;
    const QString bajo;
    QString hecho;
    qsizetype leido = 0;

    qsizetype Buscar(QStringView patron) const { return bajo.indexOf(patron, leido); }
    // Copies the input up to `hasta` and leaves the reading position there.
    void Copiar(qsizetype hasta)
    {
        hecho += QStringView(texto).sliced(leido, hasta - leido);
        leido = hasta;
    }
    QString Fin()
    {
        Copiar(texto.size());
        return hecho;
    }
};

// Step 1: "&quot" and the character after it become a double quote.
QString Convertir_Comillas(const QString& texto)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(u"&quot")) >= 0;) {
        paso.Copiar(h);
        paso.hecho += QLatin1Char('"');
        paso.leido = std::min(h + 6, texto.size());
    }
    return paso.Fin();
}

QChar Vocal_Aguda(QChar c)
{
    static const QHash<QChar, QChar> vocales = {{u'a', u'á'}, {u'e', u'é'}, {u'i', u'í'}, {u'o', u'ó'},
                                                {u'u', u'ú'}, {u'A', u'Á'}, {u'E', u'É'}, {u'I', u'Í'},
                                                {u'O', u'Ó'}, {u'U', u'Ú'}};
    return vocales.value(c);
}

// Step 2, first pass: "&" + vowel + "acute;" becomes the accented vowel. The eight characters ending
// with the ";" are replaced whatever the first of them is. Any other letter before "acute;" (yacute, a
// bare acute) gives "*" in place of the reference: from its "&" when the "&" is one or two characters
// before the hit, else in place of "acute;" alone.
QString Convertir_Agudos(const QString& texto)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(u"acute;")) >= 0;) {
        paso.Copiar(h);
        QString& hecho = paso.hecho;
        if (hecho.size() < 2) {
            paso.Copiar(h + 6);
            continue;
        }
        const QChar vocal = Vocal_Aguda(hecho.back());
        if (!vocal.isNull()) {
            hecho.chop(2);
            hecho += vocal;
        } else {
            if (hecho.back() == QLatin1Char('&'))
                hecho.chop(1);
            else if (hecho[hecho.size() - 2] == QLatin1Char('&'))
                hecho.chop(2);
            hecho += QLatin1Char('*');
        }
        paso.leido = h + 6;
    }
    return paso.Fin();
}

// Step 2, second pass: "iquest" with the character on each side becomes "¿".
QString Convertir_Interrogacion(const QString& texto)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(u"iquest")) >= 0;) {
        paso.Copiar(h);
        if (paso.hecho.isEmpty() || h + 6 >= texto.size()) {
            paso.Copiar(h + 6);
            continue;
        }
        paso.hecho.chop(1);
        paso.hecho += QChar(0xBF);
        paso.leido = h + 7;
    }
    return paso.Fin();
}

// Step 2, third and fourth passes: a reference of one letter with a mark, capital when the letter after
// the "&" is.
QString Convertir_Letra(const QString& texto, QStringView referencia, QChar mayuscula, QChar minuscula)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(referencia)) >= 0;) {
        paso.Copiar(h);
        paso.hecho += texto[h + 1].isUpper() ? mayuscula : minuscula;
        paso.leido = h + referencia.size();
    }
    return paso.Fin();
}

QString Convertir_Acentos(const QString& texto)
{
    QString t = Convertir_Agudos(texto);
    t = Convertir_Interrogacion(t);
    t = Convertir_Letra(t, u"&ntilde;", QChar(0xD1), QChar(0xF1));
    return Convertir_Letra(t, u"&uuml;", QChar(0xDC), QChar(0xFC));
}

// Step 4: every run of blanks becomes one blank.
QString Unir_Blancos(const QString& texto)
{
    QString hecho;
    hecho.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == QLatin1Char(' ') && i > 0 && texto[i - 1] == QLatin1Char(' '))
            continue;
        hecho += texto[i];
    }
    return hecho;
}

// Replaces every occurrence of a fixed tag, any case.
QString Reemplazar_Etiqueta(const QString& texto, QStringView etiqueta, const QString& por)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(etiqueta)) >= 0;) {
        paso.Copiar(h);
        paso.hecho += por;
        paso.leido = h + etiqueta.size();
    }
    return paso.Fin();
}

// Replaces every tag that begins with `inicio` (through its first ">") by `por`; a tag with no ">"
// after it stays, and so does everything after it.
QString Reemplazar_Etiquetas(const QString& texto, QStringView inicio, const QString& por)
{
    Paso paso(texto);
    for (qsizetype h; (h = paso.Buscar(inicio)) >= 0;) {
        const qsizetype cierre = texto.indexOf(QLatin1Char('>'), h);
        if (cierre < 0)
            break;
        paso.Copiar(h);
        paso.hecho += por;
        paso.leido = cierre + 1;
    }
    return paso.Fin();
}

// Step 5.
QString Convertir_Parrafos(const QString& texto, VarianteHtml variante)
{
    QString t = Reemplazar_Etiqueta(texto, u"<p>", kSaltoParrafo);
    if (variante == VarianteHtml::Salvapantallas)
        t = Reemplazar_Etiquetas(t, u"<p", kSaltoParrafo);
    return Reemplazar_Etiqueta(t, u"<br>", kSaltoLinea);
}

// Step 6: every tag becomes one blank.
QString Quitar_Etiquetas(const QString& texto)
{
    return Reemplazar_Etiquetas(texto, u"<", QStringLiteral(" "));
}

// One row of the entity table: "&" + name + ";" with the exact case becomes the row's character. The
// search goes on at the inserted character, so a "&" produced here may start the next reference.
QString Convertir_Entidad(const QString& texto, const EntidadHtml& entidad)
{
    const QString referencia = u'&' + QString::fromUtf16(entidad.nombre) + u';';
    const QStringView resto = QStringView(referencia).sliced(1);
    const QChar caracter(entidad.codigo);
    QString hecho;
    hecho.reserve(texto.size());
    qsizetype leido = 0;
    for (qsizetype h; (h = texto.indexOf(referencia, leido)) >= 0;) {
        hecho += QStringView(texto).sliced(leido, h - leido);
        hecho += caracter;
        leido = h + referencia.size();
        while (caracter == QLatin1Char('&') && QStringView(texto).sliced(leido).startsWith(resto))
            leido += resto.size();
    }
    hecho += QStringView(texto).sliced(leido);
    return hecho;
}

const QHash<QStringView, qsizetype>& Indice_Entidades()
{
    static const QHash<QStringView, qsizetype> indice = [] {
        QHash<QStringView, qsizetype> h;
        for (qsizetype i = 0; i < qsizetype(std::size(kEntidades)); ++i)
            h.insert(QStringView(kEntidades[i].nombre), i);
        return h;
    }();
    return indice;
}

// The rows whose reference occurs in the text. A reference is "&", a name without ";" or "&" and a
// ";"; rows whose reference does not occur need no pass.
std::vector<bool> Filas_Presentes(const QString& texto)
{
    constexpr qsizetype kNombreMasLargo = 8;
    std::vector<bool> presentes(std::size(kEntidades), false);
    const auto& indice = Indice_Entidades();
    for (qsizetype y = texto.indexOf(QLatin1Char('&')); y >= 0; y = texto.indexOf(QLatin1Char('&'), y + 1)) {
        const qsizetype fin = texto.indexOf(QLatin1Char(';'), y + 1);
        if (fin < 0)
            break;
        if (fin - y - 1 > kNombreMasLargo)
            continue;
        const auto fila = indice.constFind(QStringView(texto).sliced(y + 1, fin - y - 1));
        if (fila != indice.constEnd())
            presentes[*fila] = true;
    }
    return presentes;
}

// Step 7: each row of the table in order over the whole text. Only the "&" of amp can start a new
// reference, so the rows present are looked for again after a pass of amp.
QString Convertir_Entidades(const QString& texto)
{
    QString t = texto;
    if (!t.contains(QLatin1Char('&')))
        return t;
    std::vector<bool> presentes = Filas_Presentes(t);
    for (std::size_t i = 0; i < std::size(kEntidades); ++i) {
        if (!presentes[i])
            continue;
        t = Convertir_Entidad(t, kEntidades[i]);
        if (kEntidades[i].codigo == u'&')
            presentes = Filas_Presentes(t);
    }
    return t;
}

QString Convertir(const QString& texto, bool parrafos, VarianteHtml variante)
{
    QString t = Convertir_Comillas(texto);
    t = Convertir_Acentos(t);
    t = Recortar(t); // step 3
    t = Unir_Blancos(t);
    if (parrafos)
        t = Convertir_Parrafos(t, variante);
    t = Quitar_Etiquetas(t);
    return Convertir_Entidades(t);
}

} // namespace

QString Html_A_Texto(const QString& texto, VarianteHtml variante)
{
    return Convertir(texto, true, variante);
}

QString Html_A_Linea(const QString& texto)
{
    return Convertir(texto, false, VarianteHtml::Salvapantallas);
}

std::span<const EntidadHtml> Tabla_Entidades()
{
    return kEntidades;
}

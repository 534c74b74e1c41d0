/*
 * Cuts a saved page into its number, taken from the file name, and its text region, pictures,
 * background, title and footnote. Cortar_Pagina_Tesvo searches a lower-case copy and takes each
 * piece from the original text at the same positions. Positions are 1-based, and a search that
 * finds nothing gives 0, as every test against 0 shows. Leer_Pagina_Tesvo only adds the reading of
 * the file.
 */
#include "shared/PaginaTesvo.h"

#include "shared/Buscar.h"
#include "shared/HTML2Text.h"

namespace {

qsizetype Ultima_Barra(const QString& ruta)
{
    // Either separator counts. With none the result is -1, so a caller adding 1 gets 0, the whole
    // path.
    return std::max(ruta.lastIndexOf(QLatin1Char('/')), ruta.lastIndexOf(QLatin1Char('\\')));
}

qint16 Posicion(qsizetype p)
{
    // Positions are kept as qint16, so any position beyond 32767 is held at 32767.
    return static_cast<qint16>(std::min<qsizetype>(p, 32767));
}

// Positions of the text region (rule T), as 1-based positions of the page text.
struct Region
{
    qsizetype inicio;
    qsizetype fin = 0;
};

Region Cortar_Region(const QString& minusculas, qsizetype marca)
{
    const qsizetype largo = minusculas.size();
    // inicio starts at the page length and fin at 0, the pair that Cortar_Pagina_Tesvo reads as no
    // region.
    Region r{largo};
    const qsizetype parrafo = InStr(1, minusculas, u"<p");
    qsizetype k = parrafo > 0 ? InStr(parrafo, minusculas, u">") : 0;
    if (k == 0 || k >= marca)
        return r;
    r.inicio = k + 1;
    // In "<p>ab</p><p>cd</p>quenardi", inicio is 4 and fin becomes 5 and then 14, giving
    // "ab</p><p>cd". The region runs to the end of the last paragraph closed before the mark.
    while (k > 0 && k < marca) {
        const qsizetype cierre = InStr(k + 2, minusculas, u"</p>");
        if (cierre == 0 || cierre >= marca)
            break;
        r.fin = cierre - 1;
        // A search for "<p" never matches "</p", so k moves to the next opening tag, and the loop
        // ends when there is none.
        k = InStr(k + 2, minusculas, u"<p");
    }
    return r;
}

// The inside of the first complete picture tag of `texto` that starts and ends before `limite`.
QString Foto_Antes_De(const QString& texto, const QString& minusculas, qsizetype limite)
{
    const qsizetype tag = InStr(1, minusculas, u"<img");
    // Only the first picture tag is considered; a later one before the limit is not looked for.
    if (tag == 0 || tag >= limite)
        return {};
    const qsizetype cierre = InStr(tag + 2, minusculas, u">");
    if (cierre == 0 || cierre >= limite)
        return {};
    // The part between "<img" and ">", reduced to its first quoted value.
    return Limpiar_Comillas(Mid(texto, tag + 4, cierre - tag - 4));
}

// Rule F: a heading after the signature, else the footer between "raruduv" and "liviana", else what
// lies between the end of the text region and the signature.
QString Cortar_Nota(const QString& texto, const QString& minusculas, qsizetype marca, qsizetype finTexto)
{
    const qsizetype largo = texto.size();
    QString nota;
    const qsizetype h5 = InStr(marca, minusculas, u"<h5");
    if (h5 > 0) {
        // When a "<h5" exists, the "raruduv" footer is not tried. An unclosed heading leaves the
        // note empty for the fallback below.
        const qsizetype cierre = h5 < largo ? InStr(h5 + 2, minusculas, u"</h5>") : 0;
        if (cierre > 0 && cierre < largo)
            nota = Mid(texto, h5, cierre - h5);
    } else {
        const qsizetype firma = InStr(marca, minusculas, u"raruduv");
        const qsizetype cierre = (firma > 0 && firma < largo) ? InStr(firma + 2, minusculas, u"</p>") : 0;
        if (cierre > 0) {
            const qsizetype w = cierre + 4;
            const qsizetype liviana = InStr(w, minusculas, u"liviana");
            // A "liviana" within 40 characters of the start looks for "<" from the start.
            const qsizetype l =
                liviana > 0 ? InStr(std::max<qsizetype>(liviana - 40, 1), minusculas, u"<") : 0;
            if (l > w)
                nota = Recortar(Html_A_Linea(Recortar(Mid(texto, w, l - w))));
        }
    }
    // Fallback: the text from just after the text region (the page start when fin is 0) up to six
    // characters before the mark. It is kept only when at least six characters remain after
    // trimming.
    if (nota.isEmpty() && marca - finTexto - 6 >= 0) {
        const QString resto = Recortar(Html_A_Linea(Mid(texto, finTexto + 1, marca - 6 - finTexto)));
        if (resto.size() >= 6)
            nota = resto;
    }
    return nota;
}

} // namespace

qint16 Numero_De_Ruta(const QString& ruta)
{
    // For "C:\x\tesvo042.htm" the three characters before the file name's first point give 42. A
    // non-digit or a position before the start counts as 0, so "a7b.htm" gives 70.
    const qsizetype nombre = Ultima_Barra(ruta) + 1;
    qsizetype punto = ruta.indexOf(QLatin1Char('.'), nombre);
    if (punto < 0)
        punto = ruta.size();
    int numero = 0;
    for (qsizetype i = punto - 3; i < punto; ++i) {
        const QChar c = i >= 0 ? ruta[i] : QChar();
        numero = numero * 10 + ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0);
    }
    return static_cast<qint16>(numero);
}

QString Limpiar_Comillas(const QString& texto)
{
    // Gives the text between the first two double quotes. With one quote it gives everything after
    // it, and with none the text unchanged.
    QString r = texto;
    const qsizetype primera = r.indexOf(QLatin1Char('"'));
    if (primera < 0)
        return r;
    r = r.sliced(primera + 1);
    const qsizetype segunda = r.indexOf(QLatin1Char('"'));
    return segunda < 0 ? r : r.first(segunda);
}

QString CarpetaPagina(const QString& ruta)
{
    // Keeps the folder part with its final separator; a bare file name gives empty text.
    return ruta.first(Ultima_Barra(ruta) + 1);
}

PaginaTesvo Cortar_Pagina_Tesvo(const QString& textoLeido, const QString& ruta)
{
    const QString texto = textoLeido.first(std::min(textoLeido.size(), kLargoMaximoPagina));
    const QString minusculas = Minusculas(texto);
    const qsizetype largo = texto.size();
    PaginaTesvo p;
    p.Numero = Numero_De_Ruta(ruta);

    // Without the mark, every search limited by it runs to the page's end.
    qsizetype marca = InStr(1, minusculas, u"quenardi");
    if (marca == 0)
        marca = largo;
    p.Marca = Posicion(marca);

    const Region region = Cortar_Region(minusculas, marca);
    p.InicioTexto = Posicion(region.inicio);
    p.FinTexto = Posicion(region.fin);
    // The text is taken only when a region was found; fin is inclusive, hence the +1.
    if (region.inicio < largo && region.fin > 0)
        p.Texto = Mid(texto, region.inicio, region.fin - region.inicio + 1);

    p.Foto = Foto_Antes_De(texto, minusculas, region.inicio);
    // The limit lies past the end of the region text, so any complete picture tag inside it
    // counts.
    p.FotoTexto = Foto_Antes_De(p.Texto, Minusculas(p.Texto), p.Texto.size() + 1);

    const qsizetype fondo = InStr(1, Mayusculas(texto), u"BACKGROUND");
    if (fondo > 0)
        p.FondoPagina = Limpiar_Comillas(Valor_Entre_Comillas(texto, fondo).valor);

    const qsizetype img = InStr(1, minusculas, u"<img");
    // The title search starts just past the first "<img" when that tag lies before the text
    // region, and otherwise at the page start.
    const qsizetype pasoUno = (img > 0 && img < region.inicio && img + 4 < region.inicio) ? img + 4 : 1;
    p.Titulo = Buscar_Titulo(texto, minusculas, region.inicio, pasoUno, VarianteHtml::Salvapantallas);

    p.NotaAlPie = Cortar_Nota(texto, minusculas, marca, region.fin);
    return p;
}

PaginaTesvo Leer_Pagina_Tesvo(const QString& ruta)
{
    return Cortar_Pagina_Tesvo(Leer_Texto_Pagina(ruta), ruta);
}

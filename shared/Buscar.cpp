/*
 * Implements the 1-based scanning helpers, the page-file readers and the downloader's page
 * reading. The readers drop line ends, stop at kLargoMaximoPagina and only then decode from
 * Windows-1252. InStr and Mid convert between 1-based positions (0 for not found) and QString's
 * 0-based indexes, so the functions above them pass plain positions around. Leer_Pagina_Descarga
 * lowers the text once, then uses InStr to find the marker and the body, Valor_Entre_Comillas for
 * each picture tag, and Buscar_Titulo for the title.
 */
#include "shared/Buscar.h"

#include "platform/system.h"
#include "shared/CodePage1252.h"
#include "shared/PaginaTesvo.h"

#include <QFile>

#include <optional>

qsizetype InStr(qsizetype desde, const QString& texto, QStringView patron)
{
    // The start is raised to 1 and then shifted down for indexOf; a hit at index 4 returns 5, and
    // a miss (-1) returns 0.
    const qsizetype i = texto.indexOf(patron, std::max<qsizetype>(desde, 1) - 1);
    return i < 0 ? 0 : i + 1;
}

QString Mid(const QString& texto, qsizetype inicio, qsizetype largo)
{
    // Example: Mid("abc", 0, 2) gives a = -1 and b = 1, clamped to 0 and 1, so the result is "a".
    // The part before the text is dropped; the window is not shifted.
    qsizetype a = inicio - 1;
    qsizetype b = largo < 0 ? texto.size() : a + largo;
    a = std::clamp<qsizetype>(a, 0, texto.size());
    b = std::clamp<qsizetype>(b, a, texto.size());
    return texto.sliced(a, b - a);
}

QString Minusculas(const QString& texto)
{
    // Lowering one QChar at a time keeps the length; a whole-string lowering may change it and
    // break shared positions.
    QString r(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        r[i] = texto[i].toLower();
    return r;
}

QString Mayusculas(const QString& texto)
{
    QString r(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        r[i] = texto[i].toUpper();
    return r;
}

QString Recortar(const QString& texto)
{
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && texto[a] == QLatin1Char(' '))
        ++a;
    while (b > a && texto[b - 1] == QLatin1Char(' '))
        --b;
    return texto.sliced(a, b - a);
}

namespace {

// Appends the bytes without their line ends, up to the page limit. False when the limit is reached.
bool Agregar_Sin_Saltos(QByteArray& texto, const QByteArray& bytes)
{
    // Line ends are skipped before the check, so they never count toward the limit. The check
    // comes before the append, so the text never passes the limit.
    for (const char b : bytes) {
        if (b == '\r' || b == '\n')
            continue;
        if (texto.size() >= kLargoMaximoPagina)
            return false;
        texto.append(b);
    }
    return true;
}

} // namespace

QString Texto_Pagina(const QByteArray& bytes)
{
    QByteArray texto;
    texto.reserve(std::min(bytes.size(), kLargoMaximoPagina));
    // A false result only means the text was cut; the part kept is still used.
    Agregar_Sin_Saltos(texto, bytes);
    return Decodificar_1252(texto);
}

QString Leer_Texto_Pagina(const QString& ruta, bool* leido)
{
    QFile archivo(platform::RutaLocal(ruta));
    const bool abierto = platform::ExisteArchivo(ruta) && archivo.open(QIODevice::ReadOnly);
    if (leido)
        *leido = abierto;
    if (!abierto)
        return {};
    QByteArray texto;
    while (!archivo.atEnd()) {
        // Reading stops on an empty block or once the limit is reached, so nothing past the kept
        // text is read beyond that block.
        const QByteArray bloque = archivo.read(64 * 1024);
        if (bloque.isEmpty() || !Agregar_Sin_Saltos(texto, bloque))
            break;
    }
    return Decodificar_1252(texto);
}

ValorCitado Valor_Entre_Comillas(const QString& texto, qsizetype pos)
{
    ValorCitado v;
    // Trace for `<img src="a.gif">` at pos 1: the opening quote is found from 5 at position 10, so
    // inicio is 11. The close is found from 13 at 16, so fin is 15 and the value is "a.gif". A
    // quote at inicio or inicio + 1 is never taken as the close.
    const qsizetype abre = InStr(pos + 4, texto, u"\"");
    v.inicio = abre + 1;
    if (abre == 0)
        return v;
    const qsizetype cierra = InStr(v.inicio + 2, texto, u"\"");
    if (cierra == 0)
        return v;
    v.fin = cierra - 1;
    v.valor = Mid(texto, v.inicio, v.fin - v.inicio + 1);
    return v;
}

QString Buscar_Titulo(const QString& texto, const QString& minusculas, qsizetype inicioTexto,
                      qsizetype inicioPasoUno, VarianteHtml variante)
{
    auto pasada = [&](qsizetype k, bool exigente) -> std::optional<QString> {
        // Example: for "<h5>Hi</h5>", h is 1 and z is 8 (the "/"), so Mid takes the 6 characters
        // "<h5>Hi". Html_A_Texto turns the tag into a blank, and the trim leaves "Hi".
        while (k < inicioTexto - 1) {
            const qsizetype h = InStr(k, minusculas, u"<h5");
            if (h == 0 || h >= inicioTexto)
                return std::nullopt;
            const qsizetype z = InStr(h + 2, minusculas, u"/h5>");
            if (z == 0 || z >= inicioTexto)
                return std::nullopt;
            const QString candidato = Recortar(Recortar(Html_A_Texto(Mid(texto, h, z - 1 - h), variante)));
            // The first pass skips one-character headings; the second pass, from position 1, takes
            // any non-empty one.
            if (exigente ? candidato.size() >= 2 : !candidato.isEmpty())
                return candidato;
            k = z + 1;
        }
        return std::nullopt;
    };
    std::optional<QString> titulo = pasada(inicioPasoUno, true);
    if (!titulo)
        titulo = pasada(1, false);
    return titulo ? Recortar(Html_A_Texto(*titulo, variante)) : QString();
}

QString Valor_Con_Barra(const QString& valor)
{
    if (valor.contains(QLatin1Char('/')) || valor.contains(QLatin1Char('\\')))
        return valor;
    return QLatin1Char('/') + valor;
}

LecturaDescarga Leer_Pagina_Descarga(const QString& texto)
{
    LecturaDescarga l;
    const QString minusculas = Minusculas(texto);
    const qsizetype largo = texto.size();
    l.marca = InStr(1, minusculas, u"fulvo quenardi");
    if (l.marca == 0)
        l.marca = largo;
    const qsizetype parrafo = InStr(1, minusculas, u"<p>");
    // A "<p>" at or after the marker does not count. A "<p>" at 10 makes inicioTexto 13.
    l.inicioTexto = (parrafo > 0 && parrafo < l.marca) ? parrafo + 3 : largo;

    for (qsizetype tag = InStr(1, minusculas, u"<img"); tag > 0;) {
        const ValorCitado v = Valor_Entre_Comillas(texto, tag);
        // This is set from the first tag even when its value is empty, and then holds 1 when that
        // tag has no quote after it.
        if (l.primerValor == 0)
            l.primerValor = v.inicio;
        if (v.valor.isEmpty()) {
            // With an empty value fin may be 0, so the search resumes 4 characters past the tag
            // instead.
            tag = InStr(tag + 4, minusculas, u"<img");
            continue;
        }
        const QString valor = Limpiar_Comillas(v.valor);
        l.imagenes.append(valor);
        if (!l.hayTitulo) {
            const qsizetype desde = l.primerValor < l.inicioTexto ? l.primerValor : 1;
            l.titulo = Buscar_Titulo(texto, minusculas, l.inicioTexto, desde, VarianteHtml::Descargador);
            // While no title has been found, each later picture retries the search and overwrites
            // archivoPIC.
            l.hayTitulo = !l.titulo.isEmpty();
            l.archivoPIC = Valor_Con_Barra(valor);
        }
        // fin + 2 is just past the closing quote.
        tag = InStr(v.fin + 2, minusculas, u"<img");
    }

    // Only the first "BACKGROUND", in any case, is used.
    const qsizetype fondo = InStr(1, Mayusculas(texto), u"BACKGROUND");
    if (fondo > 0)
        l.fondo = Limpiar_Comillas(Valor_Entre_Comillas(texto, fondo).valor);
    return l;
}

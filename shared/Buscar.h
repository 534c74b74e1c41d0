#pragma once
// Scanning helpers for the page formats: positions counted from 1 (0: not found), case-blind copies
// that keep every position, trimming, reading a page file, and the readings of a page that both the
// screen saver and the downloader make.

#include "shared/HTML2Text.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Pages are short: a page text is cut to this many characters, so that every position fits 16 bits.
inline constexpr qsizetype kLargoMaximoPagina = 32767;

// The first position at or after `desde` where `patron` starts in `texto` (exact case), or 0.
// A start before 1 counts as 1.
qsizetype InStr(qsizetype desde, const QString& texto, QStringView patron);
// `largo` characters of `texto` from position `inicio` (all the rest when negative); the part of the
// range that lies outside the text is left out.
QString Mid(const QString& texto, qsizetype inicio, qsizetype largo = -1);
// Copies with every character lowered / raised one for one, so positions stay the same.
QString Minusculas(const QString& texto);
QString Mayusculas(const QString& texto);
// Blanks (the space character only) off both ends.
QString Recortar(const QString& texto);

// A page file's text: Windows-1252, read line by line and the lines joined with nothing between them
// (CR LF, CR and LF all end a line), at most kLargoMaximoPagina characters. Empty, with `leido` false,
// when the file cannot be read. Paths may use "\".
QString Leer_Texto_Pagina(const QString& ruta, bool* leido = nullptr);
// The same for bytes already in memory.
QString Texto_Pagina(const QByteArray& bytes);

// A double-quoted value after position `pos`: the first double quote at or after pos + 4 opens it,
// the first double quote at or after two characters into it closes it. `inicio` is the position just
// after the opening quote (1 when there is none); the value is empty when either quote is missing.
struct ValorCitado
{
    QString valor;
    qsizetype inicio = 0;
    qsizetype fin = 0; // position of the value's last character
};
ValorCitado Valor_Entre_Comillas(const QString& texto, qsizetype pos);

// The title of a page: the first level-5 heading before `inicioTexto` whose text, converted to plain
// text and trimmed, is at least two characters long, looked for from `inicioPasoUno`; failing that, the
// first one from position 1 whose text is not empty. The text runs from the "<h5" up to the character
// before the "<" of the closing "/h5>". The heading's text is converted once more and trimmed. Empty
// when no heading qualifies. `minusculas` is the page text lowered.
QString Buscar_Titulo(const QString& texto, const QString& minusculas, qsizetype inicioTexto,
                      qsizetype inicioPasoUno, VarianteHtml variante);

// What the downloader's harvest takes from a page text: the signature "fulvo quenardi" ends the body,
// the first "<p>" before it opens it, every "<img" gives the first double-quoted value after it, the
// title is searched at the first picture with a value, and the first "BACKGROUND" gives the background.
struct LecturaDescarga
{
    qsizetype marca = 0;       // position of "fulvo quenardi", or the length of the text
    qsizetype inicioTexto = 0; // just after the first "<p>" before the marker, or the length of the text
    qsizetype primerValor = 0; // where the first picture tag's value starts (0: no picture tag)
    QStringList imagenes;      // every non-empty picture value, cleaned of quotes, in page order
    bool hayTitulo = false;
    QString titulo;     // Nombre, when a title was found
    QString archivoPIC; // the last ArchivoPIC written: with "/" in front when it names no folder
    QString fondo;      // the background value, cleaned of quotes (empty: none)
};
LecturaDescarga Leer_Pagina_Descarga(const QString& texto);

// A picture value as the harvest stores it in ArchivoPIC: with "/" in front when it holds neither "/"
// nor "\".
QString Valor_Con_Barra(const QString& valor);

#pragma once
// The screen saver's reading of a cached tesvo page: the parts cut out between fixed markers found by
// case-blind search (the signature "quenardi", paragraph tags, "<img", "<h5", "BACKGROUND", and the
// footer words "raruduv" and "liviana"). Positions count characters of the page text from 1.

#include <QString>
#include <QtGlobal>

struct PaginaTesvo
{
    qint16 Numero = 0;      // from the file name: tesvo5.htm, tesvo05.htm and tesvo005.htm give 5
    qint16 Marca = 0;       // position of the signature marker, or the length of the page text
    qint16 InicioTexto = 0; // first position of the text region
    qint16 FinTexto = 0;    // last position of the text region; 0 when the page has none
    QString Texto;          // the text region, raw HTML
    QString Titulo;         // the title, already plain text
    QString Foto;           // the photo: the first picture before the text
    QString FotoTexto;      // the second picture: the first picture inside the text region
    QString FondoPagina;    // the page's background picture
    QString NotaAlPie;      // the footnote, raw HTML (a heading) or converted to one line (a footer)
};

// Reads the page file (Windows-1252, lines joined without separators, at most 32,767 characters, the
// rest of a longer file being left unread) and cuts its parts. A file that cannot be read gives the
// parts of an empty page.
PaginaTesvo Leer_Pagina_Tesvo(const QString& ruta);
// The same cuts of a page text already read; `ruta` gives the number.
PaginaTesvo Cortar_Pagina_Tesvo(const QString& texto, const QString& ruta);

// The number in a page path: the three characters before the first "." of the file name, each digit
// with its value and any other character (or none) as 0; without a "." the path's last three.
qint16 Numero_De_Ruta(const QString& ruta);

// The quote cleaning of every picture reference: drops everything up to and including the first
// double quote, then keeps only what comes before the next one. A text without quotes stays.
QString Limpiar_Comillas(const QString& texto);

// The page path cut back to, and including, its last "/" or "\" (empty when it holds neither); the
// page's picture references are relative to it.
QString CarpetaPagina(const QString& ruta);

#pragma once
// The page harvest: makes sure one tesvo page is in the cache, fetches its pictures and background,
// finds its title and writes the tesvo's section of the catalogue.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Set when a picture or the background of the page being harvested could not be obtained.
extern bool& Faltan;
// Everything the harvest keeps, as at the start: nothing missing, no next page announced, none fetched
// ahead, sections written in turn (between tests). Sections still being written are waited for; pages
// fetched ahead stay on disk.
void Reiniciar_Cosecha();

// Harvests tesvo `numero` from the page folder `carpeta` ("htmtesvo/indetes1-10") of the web site
// `sitio`. True when the page was found on disk or fetched (even if some pictures were not); false
// when it could not be obtained under any of its names, or the number has more than three digits.
bool Procesar_Tesvo(const QString& sitio, const QString& carpeta, const QString& prefijo,
                    const QString& extension, qint16 numero);

// The page that the run asks for next whenever the page being harvested is found (number 0: none).
// Its names are then fetched together with the current page's pictures, when they are on disk under
// none of them; the next Procesar_Tesvo for that folder and number takes them as its own fetch.
void Anunciar_Pagina_Siguiente(const QString& sitio, const QString& carpeta, const QString& prefijo,
                               const QString& extension, qint16 numero);
// Removes the pages fetched ahead that no harvest has taken (a run that stopped before reaching
// them), and the page folder made for them when it is empty, so the cache holds what the run left.
void Descartar_Paginas_Adelantadas();

// While on, each tesvo's section of the catalogue is written on a thread of its own, in the order the
// harvests hand them over, and the next harvest goes on meanwhile; turning it off returns once every
// section handed over is written. Off unless a run turns it on.
void Grabar_Secciones_Aparte(bool aparte);

// The page file names of tesvo `numero`, in the order they are tried: the number with its own count
// of digits, then with more leading zeros, up to three digits (tesvo5.htm, tesvo05.htm, tesvo005.htm).
QStringList Nombres_De_Pagina(const QString& prefijo, const QString& extension, qint16 numero);

// The file that `rutaLocal`, built from the files folder and a picture reference of a page, names, in
// the form the file system wants; empty when the reference would lead outside the files folder (".."
// climbing above it, a drive letter, a full address).
QString Ruta_Dentro_De_Archivos(const QString& carpetaArchivos, const QString& rutaLocal,
                                const QString& referencia);

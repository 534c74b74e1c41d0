#pragma once
// The catalogue file "Abisora.ini" in the files folder: the index of the tesvo cache and the record of
// the download runs. Every access goes through the profile operations, key by key or a section's keys
// together; the text is Windows-1252 on disk.

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace Catalogo {

inline const QString Principal = QStringLiteral("Principal");
inline const QString Ultimo_Tesvo_Cacheado = QStringLiteral("Ultimo_Tesvo_Cacheado");
inline const QString Cant_de_Tesvos_Cacheados = QStringLiteral("Cant_de_Tesvos_Cacheados");
inline const QString InicioDL = QStringLiteral("InicioDL");
inline const QString Ultimo_DL_Exitoso = QStringLiteral("Ultimo_DL_Exitoso");
inline const QString Ultimo_DL_Inutil = QStringLiteral("Ultimo_DL_Inutil");

inline const QString Nombre = QStringLiteral("Nombre");
inline const QString TesvoNro = QStringLiteral("TesvoNro");
inline const QString ArchivoHTML = QStringLiteral("ArchivoHTML");
inline const QString ArchivoPIC = QStringLiteral("ArchivoPIC");
inline const QString FaltanArchivos = QStringLiteral("FaltanArchivos");

// The buffer sizes that the readers pass; a value arrives cut to one character less.
enum class Limite : int
{
    Descargador = 6, // the downloader's runs: Ultimo_Tesvo_Cacheado, Cant_de_Tesvos_Cacheados
    Fechas = 58,     // the two download dates
    Lista = 78       // the saver's catalogue, the options list, FaltanArchivos
};

} // namespace Catalogo

// The catalogue file of a files folder: the folder followed by "\Abisora.ini".
QString Ruta_Catalogo(const QString& carpetaArchivos);
bool Existe_Catalogo(const QString& carpetaArchivos);

// The section of tesvo n: "Tesvo_" and n with at least three digits (Tesvo_007).
QString Seccion_Tesvo(qint16 numero);

// One value as the readers take it: the stored text or the default, cut to the limit, up to its first
// NUL character, trimmed of blanks.
QString Leer_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                      const QString& porDefecto, Catalogo::Limite limite);
// The leading number of such a value, rounded and narrowed to 16 bits; no number reads as 0.
qint16 Leer_Numero_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                            const QString& porDefecto, Catalogo::Limite limite);
// A date of the Principal section; an absent or empty value, or one that is not a date, reads as two
// days before today.
QDate Leer_Fecha_Catalogo(const QString& carpetaArchivos, const QString& clave);

// Writes one key; a failure is not reported (the result is for tests).
bool Grabar_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                     const QString& valor);
// Writes the keys of one section with one replace of the file, in the order given; the keys that were
// already in the section keep their lines, the others follow its last line.
bool Grabar_Claves_Catalogo(const QString& carpetaArchivos, const QString& seccion,
                            const QList<QPair<QString, QString>>& claves);
// Writes the keys of several sections with one replace of the file, section after section, each as
// Grabar_Claves_Catalogo would.
bool Grabar_Secciones_Catalogo(const QString& carpetaArchivos,
                               const QList<QPair<QString, QList<QPair<QString, QString>>>>& secciones);
bool Grabar_Numero_Catalogo(const QString& carpetaArchivos, const QString& seccion, const QString& clave,
                            qint16 numero);
bool Grabar_Fecha_Catalogo(const QString& carpetaArchivos, const QString& clave, const QDate& fecha);

// Dates are written "dd/mm/yyyy"; the reader also takes one-digit days and months.
QString Texto_Fecha(const QDate& fecha);
// An invalid date when the text is not such a date.
QDate Fecha_De_Texto(const QString& texto);

// One tesvo of an enumeration.
struct EntradaCatalogo
{
    qint16 numero = 0;
    QString nombre;      // only for the options list
    QString archivoHTML; // the page, relative to the files folder, beginning with "\"
    QString archivoPIC;  // only for the options list
};

struct ListaCatalogo
{
    bool existe = false;                   // the catalogue file exists
    qint16 ultimo = 0;                     // Ultimo_Tesvo_Cacheado, the bound of the enumeration
    std::vector<EntradaCatalogo> entradas; // in increasing number
};

// The saver's reading: tesvos 1 to Ultimo_Tesvo_Cacheado whose ArchivoHTML is not empty.
ListaCatalogo Enumerar_Catalogo_Salvapantallas(const QString& carpetaArchivos);
// The options list's reading: tesvos 1 to Ultimo_Tesvo_Cacheado whose Nombre is not empty, with their
// ArchivoHTML and ArchivoPIC.
ListaCatalogo Enumerar_Catalogo_Lista(const QString& carpetaArchivos);

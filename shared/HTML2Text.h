#pragma once
// HTML to plain text by a fixed chain of text substitutions (no parser): quotes, accents, trimming,
// joined blanks, paragraphs and line breaks, tags, and named character references, in that order.
// Both conversions are pure functions; every input gives a text, of any length.

#include <QString>

#include <span>

// The two builds of the conversion: the downloader's paragraph step does not turn tags that merely
// begin with "<p" (such as "<P ALIGN=center>") into paragraph breaks; they become a blank instead.
enum class VarianteHtml
{
    Salvapantallas,
    Descargador
};

// Keeps the paragraph and line-break structure: "<p>" becomes an empty line and an indented new line,
// "<br>" an indented new line (CR LF, then six blanks).
QString Html_A_Texto(const QString& texto, VarianteHtml variante = VarianteHtml::Salvapantallas);
// The same without the paragraph step: every tag becomes one blank and the text stays on one line.
QString Html_A_Linea(const QString& texto);

// One named character reference of HTML 4.01 and its character.
struct EntidadHtml
{
    const char16_t* nombre;
    char16_t codigo;
};
// The 251 references, in the order in which they are decoded (Latin-1, symbols, special characters).
std::span<const EntidadHtml> Tabla_Entidades();

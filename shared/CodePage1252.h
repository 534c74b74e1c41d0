#pragma once
// The Windows-1252 code page: page files, the catalogue file and the other profile files are 8-bit text
// in it. Decoding is lossless for every byte; encoding writes '?' for a character the page lacks.

#include <QByteArray>
#include <QString>

// Bytes of Windows-1252 text to a text. The five bytes that the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number, as Windows decodes them, so
// that decoding and encoding give back the same bytes.
QString Decodificar_1252(const QByteArray& bytes);

// A text to Windows-1252 bytes; a character outside the code page becomes '?'.
QByteArray Codificar_1252(const QString& texto);

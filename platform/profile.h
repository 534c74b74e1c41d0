#pragma once
// Profile-files group: the private profile (INI) operations on 8-bit text files, working on bytes as
// the ANSI operations of Windows do. Callers decode and encode the text with the Windows-1252 module.
//
// A file is made of section lines "[name]" followed by "key=value" lines. Section and key names are
// compared without regard to case; a name met twice counts by its first occurrence. Paths may use "\".
//
// Every write replaces the file as a whole (write to a new file beside it, then rename), so that a
// reader in another process never sees half a file. Reads are served from a parse of the file that is
// kept until the file changes on disk, so reading many keys does not re-read the file for each key; a
// write keeps the parse of the file it wrote. The parse is the file's bytes and the place of each
// section, so reading a file costs little more memory than its size, however many sections it holds.
//
// Only a regular file of at most 16 MB is a profile file: a symbolic link, a folder, a pipe or a device
// under the name reads as no file and is never written through, nor replaced.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

// The value of `clave` in `seccion`, without the blanks and tabs around it and without one pair of
// single or double quotes enclosing it; when the file, the section or the key is absent, `porDefecto`
// without its trailing blanks. The result is cut to `tamano` - 1 bytes, as a buffer of `tamano` bytes
// holds it with its closing NUL (nothing when `tamano` is 0 or less).
QByteArray GetPrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave,
                                    const QByteArray& porDefecto, int tamano, const QString& archivo);

// Stores `valor` under `clave` in `seccion`, creating the file, the section (at the end of the file) or
// the key (after the last line of its section) as needed, and otherwise replacing the key's line in
// place; every other line stays as it was, byte for byte. A line break in the value is written as a
// blank, so a value can never add lines of its own. False when the file could not be written (for
// instance when its folder does not exist) or when a name could not be written as a name.
bool WritePrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave, const QByteArray& valor,
                                const QString& archivo);

// True when a profile file is under that name: a regular file, not a link, of at most 16 MB.
bool ExisteArchivoPerfil(const QString& archivo);

// Stores several keys of one section with one replace of the file, each as WritePrivateProfileStringA
// would, in the order given. Nothing is written when a name could not be written as a name.
bool GrabarClavesPerfil(const QByteArray& seccion, const QList<QPair<QByteArray, QByteArray>>& claves,
                        const QString& archivo);

// The keys of several sections, stored with one replace of the file, section after section, each as
// GrabarClavesPerfil would. Nothing is written when a name could not be written as a name.
struct ClavesDeSeccion
{
    QByteArray seccion;
    QList<QPair<QByteArray, QByteArray>> claves;
};
bool GrabarSeccionesPerfil(const QList<ClavesDeSeccion>& secciones, const QString& archivo);

} // namespace platform

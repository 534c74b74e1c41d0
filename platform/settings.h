#pragma once
// Settings group: one string value under a key path in the user's or the machine's store.
// On Windows this is the registry; on Linux each key is a file under the XDG config folders:
// the user's ($XDG_CONFIG_HOME, else ~/.config) and the machine's (the first folder of
// $XDG_CONFIG_DIRS, else /etc/xdg).

#include <QList>
#include <QString>

#include <utility>

namespace platform {

enum class Ambito
{
    Usuario, // HKEY_CURRENT_USER
    Maquina  // HKEY_LOCAL_MACHINE
};

enum class TipoValor
{
    Ausente, // the key or the value is missing, or the store cannot be read
    Texto,   // a string value
    Numero,  // a 32-bit number, given as its decimal text
    Otro     // any other kind of data
};

struct ValorGuardado
{
    TipoValor tipo = TipoValor::Ausente;
    QString texto;
};

// Reads one value; never needs write access to the store.
ValorGuardado LeerValor(Ambito ambito, const QString& clave, const QString& nombre);
// Stores one string value, creating the key as needed. False when it could not be stored.
bool GrabarValor(Ambito ambito, const QString& clave, const QString& nombre, const QString& texto);
// Stores several string values of one key, in the given order, in one write of the store (on Linux
// one atomic replace of the key's file). False when they could not be stored.
bool GrabarValores(Ambito ambito, const QString& clave, const QList<std::pair<QString, QString>>& valores);

// Where a key is kept on this platform (a file on Linux); for tests and diagnostics.
QString UbicacionClave(Ambito ambito, const QString& clave);

} // namespace platform

#pragma once
// The two primitives of the settings store: read and write one string value of a key in the user's
// or the machine's scope.

#include "platform/settings.h"

#include <QString>

using platform::Ambito;

// The one key that all three programs share.
inline const QString kClaveAbisora = QStringLiteral("SOFTWARE\\KVT\\Abisora - Screen Saver");

// Reads a value into `texto`. False, with `texto` empty, when the key or the value is missing, cannot be
// read, or holds more than 1,024 bytes. A number value reads as its decimal text; any other kind of
// value leaves `texto` as it was (and still counts as read).
bool Leer_Registro(Ambito ambito, const QString& clave, const QString& nombre, QString& texto);

// Stores `texto` as a string value, creating the key as needed; an empty text is stored as one blank.
bool Grabar_Registro(Ambito ambito, const QString& clave, const QString& nombre, const QString& texto);

// Stores several values of one key in one write of the store, each as Grabar_Registro would store it.
bool Grabar_Registros(Ambito ambito, const QString& clave, const QList<std::pair<QString, QString>>& valores);

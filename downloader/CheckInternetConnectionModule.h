#pragma once
// Everything in the downloader that touches the network: the connected state, the one operation that
// obtains every page and picture, hanging up, and the connection report.

#include <QString>

// True when the machine reports an internet connection.
bool Esta_Conectado();

// The connection report shown on request (in English).
QString Informe_Conexion();

// Obtains one file into the cache. True when the file counts as obtained: it was already on disk, it
// was fetched, or it is the stock picture "swimmer.gif".
bool Bajar_Archivo(const QString& direccion, const QString& rutaLocal);

// Closes the connection that this process dialled, if any.
void Colgar();

#pragma once
// The faults that the test site server can put on a path (ServidorSitio.h).

enum class Falla
{
    Ninguna,
    NoEncontrado,    // 404
    ErrorInterno,    // 500
    Detenida,        // sends the headers, then nothing (until the server stops)
    DetenidaAMedias, // sends the headers and half the body, then nothing
    Cortada,         // announces the full length, sends half the body and closes the connection
    Goteo            // sends the body a few bytes at a time, at the pace set by PonerGoteo
};

#pragma once
// The wait time before the show, where Abisora's own watcher starts it (platform/espera.h): the user's
// setting "EsperaMinutos", kept with the program's other settings.

#include <QtGlobal>

constexpr qint16 kEsperaMinutosPredeterminada = 10;
constexpr qint16 kEsperaMinutosMinima = 1;
constexpr qint16 kEsperaMinutosMaxima = 120;

// The stored wait in minutes (user scope, else machine scope): missing, 0 or text without a number
// gives 10; a number beyond 1 to 120 gives the nearer of the two.
qint16 Cargar_Espera_Minutos();
// Stores the wait in the user scope, held to 1 to 120. False when it could not be stored.
bool Grabar_Espera_Minutos(qint16 minutos);

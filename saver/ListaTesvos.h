#pragma once
// The catalogue as the options dialog lists it: every tesvo of the catalogue file that has a name,
// with its page and photo, by position in number order.

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Names and photo files of the listed tesvos, by position (index 0 is unused), kept in one record
// (EstadoListaTesvos, in ListaTesvos.cpp). The positions, the page files and the flag for a missing
// catalogue are the show's own lists (vSSaver.h).
extern QStringList& Nombres;
extern QStringList& ArchivosPIC;
// The lists as at the start: empty (between tests).
void Reiniciar_Lista_Tesvos();

// Fills Posiciones (0 to N + 1, N the last cached number), Nombres, ArchivosHTML and ArchivosPIC from
// the catalogue file of the files folder; sets NoHayTesvos when there is no catalogue file and never
// clears it. Returns the number of tesvos found.
qint16 Leer_Lista_Catalogo();

// The text of tesvo `numero` in the list: the number right-aligned in three characters, " ) - " and
// the name.
QString Texto_Entrada_Tesvo(qint16 numero, const QString& nombre);

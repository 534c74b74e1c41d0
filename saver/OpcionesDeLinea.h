#pragma once
// Settings given on the show's command line, by xscreensaver's settings or by hand ("/s -velocidad 20
// -sin-sonido"). They change that show only: the show loads the stored settings, which the options
// dialog owns, puts these over them, and writes back the stored values of these fields when it
// writes its settings at the end, so a command line never changes what the user chose in the dialog.

#include <QString>
#include <QtGlobal>

#include <optional>

struct OpcionesDeLinea
{
    std::optional<quint8> VelocMov;
    std::optional<qint16> SizeLetra;
    std::optional<quint8> Fondo;
    std::optional<quint8> OrdenRotacion;
    std::optional<bool> HabilitarSonidos;
};

// The settings named in a command line, with one dash or two: "-velocidad N" (1 to 25), "-letra N"
// (5 to 20, the sizes the options dialog offers), "-fondo N" (1, 2, 3 or 5), "-orden N" (0, 1 or 2),
// "-sonido" and "-sin-sonido". A speed or a size above its range becomes the largest; one below it
// (xscreensaver's sliders start there, at "the one chosen in Abisora"), a value that is not a number,
// a background or an order that does not exist, and any other word are left out.
OpcionesDeLinea Leer_Opciones_De_Linea(const QString& lineaComandos);

// The entry procedure sets the show's command-line settings once; Poner and Quitar use them.
void Fijar_Opciones_De_Linea(const OpcionesDeLinea& opciones);
// Called right after the stored settings are loaded: remembers them and puts the command line's over
// them in `Opciones`.
void Poner_Opciones_De_Linea();
// Called right before `Opciones` is written: the fields the command line changed get back the values
// that were stored, so only what the show itself changes (the tesvo it reached) is written.
void Quitar_Opciones_De_Linea();
// No command-line settings and nothing remembered, as at the start (between tests).
void Reiniciar_Opciones_De_Linea();

#pragma once
// The settings record of a program and the routines that load it from and save it to the settings
// store. Each program holds one record and fills the fields it uses.

#include "shared/wSSaver.h"

#include <QString>
#include <QtGlobal>

struct RegistroOpciones
{
    // Display settings of the screen saver.
    qint16 SizeLetra = 10;
    bool FontItalic = false;
    bool FontBold = false;
    QString FontName = QStringLiteral("Comic Sans MS");
    qint16 TesvoAMostrar = 0;
    quint8 Rotacion = 0;
    quint8 OrdenRotacion = 0;
    quint8 VelocMov = 10;
    quint8 Fondo = 0;
    bool HabilitarSonidos = true;
    bool AgrandarFotos = true;
    bool FondoTile = true;
    bool LimpiarFondo = false;
    qint16 TesvoActual = 0;
    // Connection settings, shared by the screen saver and the downloader.
    QString ProxyName;
    // 1 to 65535 for a usable port; anything else is what the number rule made of the stored text.
    int ProxyPort = 0;
    bool Proxy = false;
    bool DLArchivos = true;
    qint16 Conectarse_a_Internet = 0;
    // The files folder; never ends with a separator.
    QString DirectorioArchivos;
};

// The smallest and the largest text size that the options dialog offers; a stored size beyond them
// loads as the nearer of the two.
constexpr qint16 kSizeLetraMinimo = 5;
constexpr qint16 kSizeLetraMaximo = 20;

// This program's settings.
extern RegistroOpciones Opciones;

// Display settings, then the files folder and the connection settings.
void Cargar_Opciones();
void Grabar_Opciones(Ambito ambito);
void Cargar_Opciones_Conexion();
void Grabar_Opciones_Conexion(Ambito ambito);
// The files folder from the machine scope, else from the user's scope where a user's own installation
// records it, else the running program's own folder (or, for a package installation, the user's own
// files folder: see shared/CarpetaPorUsuario.h).
void Cargar_Directorio_Archivos();
// Stores `Opciones.DirectorioArchivos`, with the system's separators, in the machine scope; when that
// scope cannot be written (an installation by an ordinary user), in the user's scope instead.
void Grabar_Directorio_Archivos();

// A proxy port from a number read from text: 1 to 65535 as they are, and a negative number that an
// older version wrote for a port above 32767 (stored as a signed 16-bit number) as that port; any other
// number is narrowed to 16 bits as every stored number is.
int Puerto_Proxy(double numero);

// The memo of a download run that could not store what it fetched (a full disk, a write error): the day
// and the free space then on the files folder's disk, in the user's setting "DL_SinEspacio". While it
// stands, the same day and no more free space than then, the screen saver starts no run; the next run
// that ends otherwise clears it.
void Anotar_Falta_De_Espacio(const QString& carpetaArchivos);
void Borrar_Falta_De_Espacio();
bool Falta_De_Espacio_Vigente(const QString& carpetaArchivos);

// Looks a value up in the user scope, then, when that gives empty text, in the machine scope.
QString Buscar_Valor(const QString& nombre);
// The two flag tests of the store.
bool Es_TRUE(const QString& texto);
bool Es_TRUE_O_Ausente(const QString& texto);

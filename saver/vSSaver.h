#pragma once
// The show: the in-memory catalogue, the choice of the next tesvo by the rotation settings, and the
// text of a tesvo cut into lines for the motion.

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

// The show's state is one record (EstadoShow, in vSSaver.cpp), reached under these names.
// No tesvo can be shown: the catalogue file is missing or yields no tesvo.
extern bool& NoHayTesvos;
// For each tesvo number 0 to U (U = last cached number + 1), its position among the catalogued tesvos
// (1, 2, ...), or 0 when that number has no page. Entries 0 and U are always 0.
extern QVector<qint16>& Posiciones;
// Page paths relative to the files folder, by position; index 0 is unused.
extern QStringList& ArchivosHTML;

// The lines of the current text, 0 to UltimoRenglon, and a number that changes whenever they do.
extern QStringList& Renglones;
extern qint32& UltimoRenglon;
extern qint64& VersionRenglones;

// Everything the show keeps, as at the start: no catalogue, no lines, no window plugged in (between
// tests).
void Reiniciar_Show();

class frmSSaver;
class Imagen;

// Plugs the show into a saver window before it loads: its timers, the page keys, the paint of the
// moving text and the sound.
void Conectar_Show(frmSSaver& ventana);

// Chooses the tesvo to show (0: the next by the rotation rules) and shows it. When every catalogued
// page is missing, the no-tesvos screen is shown instead.
void Mostrar_Tesvo(qint16 n);
// Shows one cached page in the saver window.
void Cargar_Tesvo(frmSSaver& ventana, const QString& ruta);
// The screen shown when there is no tesvo.
void Mostrar_Sin_Tesvos(frmSSaver& ventana);
// Sizes a picture element for the picture now in Picture2, inside a box given in twips.
void Ajustar_Foto(frmSSaver& ventana, Imagen& elemento, double anchoCaja, double altoCaja);
// The fixed text of the no-tesvos screen.
QString Texto_Sin_Tesvos();

// Builds the in-memory catalogue from the catalogue file of the files folder.
void Cargar_Catalogo();

// The downloader check: true when the two download dates of the catalogue and DLArchivos allow
// starting the downloader today (a fruitless run at least two days old, a successful one not in the
// future), unless the last run could not store what it fetched and nothing has changed since.
bool Toca_Descargar();
// Starts the downloader of the files folder in the background ("/s /n"), with the files folder as its
// working folder. The result is not looked at.
void Iniciar_Descargador();

// Chooses the tesvo number to show for a request (0: the next by the rotation rules; another number:
// that tesvo), updating TesvoAMostrar when the request replaces the chosen tesvo, and settles it on a
// catalogued number. Needs at least one catalogued tesvo.
qint16 Elegir_Tesvo(qint16 n);

// True when `n` is a catalogued tesvo number.
bool Tesvo_Presente(qint16 n);

// Inserts line breaks (CR LF) so that no line is wider than `anchoArea` pixels as `ancho` measures it.
// A break only turns one blank into a line break; a word wider than the whole area is cut where it
// overflows.
QString Cortar_Lineas(const QString& texto, int anchoArea, const std::function<int(const QString&)>& ancho);

// Fills Renglones and UltimoRenglon with the pieces of the text between CR LF pairs.
void Separar_Lineas(const QString& texto);

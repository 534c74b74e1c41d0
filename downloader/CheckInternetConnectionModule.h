#pragma once
// Everything in the downloader that touches the network: the connected state, the one operation that
// obtains every page and picture, hanging up, and the connection report.

#include "platform/internet.h"

#include <QString>

#include <vector>

// True when the machine reports an internet connection.
bool Esta_Conectado();

// The connection report shown on request (in English).
QString Informe_Conexion();

// Obtains one file into the cache. True when the file counts as obtained: it was already on disk, it
// was fetched, or it is the stock picture "swimmer.gif".
bool Bajar_Archivo(const QString& direccion, const QString& rutaLocal);
// Counts a file known to be on disk as Bajar_Archivo counts one it finds there.
void Contar_Archivo_En_Disco(const QString& rutaLocal);

// Fetches the files of one page (its pictures and background) at the same time, while online and not
// reviewing; one flag per request, true when the file was fetched. Empty when nothing was fetched
// (offline, reviewing, fewer than two files, one connection allowed): then each file goes through
// Bajar_Archivo as usual. The files fetched here are then on disk, where Bajar_Archivo finds them and
// counts them; a tesvo page fetched here is counted by the caller (Anotar_Pagina_Nueva).
std::vector<bool> Bajar_Archivos_Juntos(const std::vector<platform::PedidoDescarga>& pedidos);
// True when files may be fetched together now (online, not reviewing, more than one connection).
bool Descargas_Juntas_Posibles();
// The two halves of Bajar_Archivos_Juntos: the fetch, whose results are not yet counted in the run's
// record (empty when nothing was fetched), and the count, which gives the flags.
std::vector<platform::ResultadoDescarga>
Descargar_Juntos(const std::vector<platform::PedidoDescarga>& pedidos);
std::vector<bool> Anotar_Resultados(const std::vector<platform::ResultadoDescarga>& resultados);

// Closes the connection that this process dialled, if any.
void Colgar();

// What the fetches of a run met at the site, for telling the user how the run ended.
struct RespuestasDelSitio
{
    int obtenidos = 0;       // files fetched from the site
    int paginasNuevas = 0;   // tesvo pages among them
    int respuestas = 0;      // fetches the site answered (with the file or with an error status)
    int sinRespuesta = 0;    // fetches that reached no answer (no connection, silence, offline)
    bool sinEspacio = false; // a file or the catalogue could not be written into the files folder
    // The first refusal met on the way to the site that says why nothing came: a certificate refused,
    // a proxy asking for a password, a redirect not followed; Completa when none was met.
    platform::ResultadoDescarga rechazo = platform::ResultadoDescarga::Completa;
};
// Records that something fetched or a catalogue write could not be stored: the run's later fetches
// fail at once, and the run stops. Safe to call from any thread.
void Anotar_Falla_De_Escritura();
// Counts a tesvo page fetched with Bajar_Archivos_Juntos.
void Anotar_Pagina_Nueva();
// The record since the last call of Empezar_Registro_Sitio.
RespuestasDelSitio Registro_Sitio();
// Starts the record of a run. Once the run's first fetches have all failed before reaching the site
// (see Bajar_Archivo), and after a failed write, the run's later fetches fail without going out.
void Empezar_Registro_Sitio();

// Ends every fetch of this run at once: the one in flight stops and leaves no file, later ones fail.
// Also after the run's time ceiling (see Fijar_Limite_Corrida). Cleared by Empezar_Registro_Sitio.
void Cancelar_Descargas();
// With true (the default) the fetches travel on a helper thread while the program handles its
// events, so that its window answers; a program without a window turns it off and fetches on its own
// thread, which is quicker (the run's time ceiling is then watched from a thread of its own).
void Atender_Eventos_Durante_Descargas(bool atender);
// The longest a run may spend fetching, in seconds, counted from Empezar_Registro_Sitio; 0: no limit.
void Fijar_Limite_Corrida(int segundos);

// Everything this module keeps, as a new program has it (no time ceiling, fetches on the helper thread
// while events are handled), with the record of a run started now (between tests).
void Reiniciar_Conexion();

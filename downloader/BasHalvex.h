#pragma once
// The downloader's process state, the web site it fetches from, and its start-up procedure.

#include <QString>
#include <QtGlobal>

// The downloader's process state, kept in one record (EstadoHalvex, in BasHalvex.cpp) under these
// names.
// The machine reports an internet connection; set at start-up, refreshed by each fetch.
extern bool& Conectado;
// This process asked the system to connect and must hang up.
extern bool& Marcado;
// The user asked to stop; each run clears it at its start.
extern bool& Cancelado;
// Review mode: fetches use only what is already on disk.
extern bool& SoloRevisar;
// Started with "/c": the run conditions are waived.
extern bool& DesdeConfig;
// The highest tesvo number reached; mirrors Ultimo_Tesvo_Cacheado during a run.
extern qint16& UltimoTesvo;
// The running count of tesvo pages obtained; mirrors Cant_de_Tesvos_Cacheados during a run.
extern qint16& CantTesvos;
// The web site's base address: scheme and host, no trailing slash.
extern QString& SitioWeb;
// The process state as at the start: not connected, nothing asked, the default site (between tests).
void Reiniciar_Estado_Halvex();

// The program title under which a running downloader is found by the single-instance guard.
inline const QString kTituloDescargador = QStringLiteral("DLTesvos");
// The address used when the settings hold no SitioWeb value.
inline const QString kSitioWebPredeterminado = QStringLiteral("http://www.kavetra.example");

// The longest a run may spend fetching, unless the settings say otherwise: after it the run stops
// fetching, records what it has and ends, whatever the server does.
inline constexpr int kSegundosMaximosCorrida = 2 * 60 * 60;

// Loads SitioWeb from the settings (user scope, then machine scope), or the default address.
void Cargar_Sitio_Web();
// The host name of SitioWeb.
QString Host_Sitio_Web();

// The runs that a second switch can start.
enum class CorridaSwitch
{
    Todos,
    Nuevos,
    Incompletos
};

// A second switch: the run it starts, the window's title during it, the dates and state it needs,
// and whether it only reviews the cache.
struct SegundoSwitch
{
    const char* switch_;
    const char* titulo;
    enum Condicion
    {
        A,
        N,
        Ninguna
    } condicion;
    CorridaSwitch corrida;
    bool revisar;
};

// The run of the second switch, when the dates of the catalogue allow it; null when the program ends
// now ("/x" has none either: its window waits for the user).
const SegundoSwitch* Segundo_Switch(const QString& segundo);

// Opens the window for the command line `C` (trimmed, lower case; first switch "/n", "/c" or none) once
// the start-up steps are done; true when the program must run its event loop.
using AbrirVentana = bool (*)(const QString& C);
// Installed by the window part of the program (frmMain); a program without it shows no window.
void Fijar_Abrir_Ventana(AbrirVentana abrir);

// Runs the start-up steps for the given command line. True when the program must run its event loop
// (its window waits for the user or a run has been started); false when it ends now.
bool Main(const QString& lineaComandos);

// Runs the start-up steps and then the program's events until it ends; returns its exit code.
int Ejecutar_Programa(const QString& lineaComandos);

// What "--help" prints: the switches the downloader takes.
QString Uso_Descargador();

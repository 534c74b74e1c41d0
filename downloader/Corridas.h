#pragma once
// The download runs: new tesvos, all tesvos (also as a review of the cache) and incomplete files. A
// run walks through tesvo numbers, has each page harvested and records the outcome in the catalogue.

#include <QString>

// What a run shows and asks while it goes on. The downloader's window implements it; the default
// one shows nothing, keeps the program running and answers "do not close".
class VistaDescarga
{
public:
    virtual ~VistaDescarga() = default;
    // First progress row: the current page and its pictures (bar as a fraction of its frame).
    virtual void Poner_Barra_Tesvo(double fraccion) { (void)fraccion; }
    virtual void Poner_Direccion_Tesvo(const QString& texto) { (void)texto; }
    // Second progress row: the run over the tesvo numbers.
    virtual void Poner_Barra_Corrida(double fraccion) { (void)fraccion; }
    virtual void Poner_Texto_Corrida(const QString& texto) { (void)texto; }
    // The four run buttons.
    virtual void Habilitar_Botones(bool habilitados) { (void)habilitados; }
    // True when the program ends at the end of a run (the window's closing box is checked).
    virtual bool Cerrar_Al_Terminar() { return false; }
    // Ends the program once the run has returned.
    virtual void Terminar_Programa() {}
    // Tells the user that a page has no usable title, and waits for the answer.
    virtual void Avisar_Tesvo_Sin_Nombre() {}
    // Tells the user how the run ended: "N tesvos nuevos", "No hay tesvos nuevos", or why nothing
    // came (Texto_Fin_Corrida).
    virtual void Mostrar_Fin_Corrida(const QString& texto) { (void)texto; }
    // True when a run that failed (see FinCorrida) leaves the view open to say so, whatever
    // Cerrar_Al_Terminar says; a view nobody sees ends all the same.
    virtual bool Quedar_Tras_Fallo() { return false; }
};

// How the last run ended; a hidden run ends the program with this as its exit status. Every end but
// Bien is a run that reached nothing, and is recorded as a fruitless one.
enum class FinCorrida
{
    Bien = 0,                    // the site answered, and what came was stored
    SinConexion = 1,             // no fetch reached the site
    SinEspacio = 2,              // the files folder takes no file (full, read-only, failing)
    CertificadoNoConfiable = 3,  // the site's certificate is signed by no authority this machine trusts
    CertificadoVencido = 4,      // the site's certificate has expired
    CertificadoDeOtroSitio = 5,  // the site's certificate names another host
    ProxyPideClave = 6,          // the proxy asks for a user name and password
    DemasiadasRedirecciones = 7, // the site redirects too many times, or in a loop
    RedireccionNoWeb = 8,        // the site redirects to an address that is not http or https
    RedireccionAHttp = 9         // the https site redirects to plain http, which is refused
};
FinCorrida Fin_Ultima_Corrida();
// As before any run: the last run ended well (between tests).
void Reiniciar_Corridas();

// How a run that fetched `nuevos` tesvo pages ended.
QString Texto_Fin_Corrida(int nuevos, FinCorrida fin);

// The view that runs and harvests report to; never null.
VistaDescarga& Vista();
// Installs the view (the window, or a test's recorder); nullptr returns to the silent one.
void Fijar_Vista(VistaDescarga* vista);

enum class ModoDescarga
{
    Nuevos, // from the last cached number + 1, while new ones keep turning up
    Todos   // from 1 to the last cached number (100 when none), further while tesvos keep turning up
};

// The page folder of tesvo `n`: "htmtesvo/indetes" (first name) or "htmtesvo/indec" (second name)
// followed by the first and last numbers of its group of ten, joined by "-".
QString Carpeta_Del_Grupo(qint16 n, bool segundoNombre);

// The new-tesvos or full run; with SoloRevisar set, the full run is the review of the cache.
void Bajar_Tesvos(ModoDescarga modo);
// The incomplete-files run: harvests again every cached tesvo whose files are not all present.
void Bajar_Incompletos();

#include "downloader/BasHalvex.h"

#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/CorridaOculta.h"
#include "downloader/Corridas.h"
#include "downloader/frmMain.h"
#include "platform/instances.h"
#include "platform/internet.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Instancia.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <memory>

bool Conectado = false;
bool Marcado = false;
bool Cancelado = false;
bool SoloRevisar = false;
bool DesdeConfig = false;
qint16 UltimoTesvo = 0;
qint16 CantTesvos = 0;
QString SitioWeb = kSitioWebPredeterminado;

namespace {

// A whole number of the settings within a range, or the fallback when the value is absent or outside.
int Valor_Entero(const char* nombre, int minimo, int maximo, int porDefecto)
{
    const QString texto = Buscar_Valor(QLatin1String(nombre)).trimmed();
    if (texto.isEmpty())
        return porDefecto;
    const double valor = Val(texto);
    return valor >= minimo && valor <= maximo ? static_cast<int>(valor) : porDefecto;
}

// The fetches go through the proxy of the settings when it is switched on; otherwise through the
// system's own settings. Files are written only inside the files folder. The time limits of a fetch
// and of a whole run may be changed in the settings.
void Aplicar_Ajustes_Descarga()
{
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    ajustes.carpetaRaiz = Opciones.DirectorioArchivos;
    ajustes.segundosSinDatos = Valor_Entero("SegundosTasaMinima", 1, 3600, ajustes.segundosSinDatos);
    ajustes.bytesPorSegundoMinimos = Valor_Entero("TasaMinima", 1, 1 << 30, ajustes.bytesPorSegundoMinimos);
    ajustes.segundosMaximos = Valor_Entero("SegundosMaximosArchivo", 1, 86400, ajustes.segundosMaximos);
    Fijar_Limite_Corrida(Valor_Entero("SegundosMaximosCorrida", 0, 7 * 86400, kSegundosMaximosCorrida));
    ajustes.usarProxy = Opciones.Proxy;
    ajustes.proxyNombre = Opciones.ProxyName;
    // Read from the stored text, not the 16-bit field: proxy ports run up to 65535.
    const double puerto = Val(Buscar_Valor(QStringLiteral("ProxyPort")));
    ajustes.proxyPuerto = puerto >= 1 && puerto <= 65535 ? static_cast<int>(puerto) : 0;
    platform::FijarAjustesDescarga(ajustes);
}

void Corrida_Nuevos()
{
    Bajar_Tesvos(ModoDescarga::Nuevos);
}
void Corrida_Todos()
{
    Bajar_Tesvos(ModoDescarga::Todos);
}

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
    void (frmMain::*boton)(); // the run, in a window
    void (*corrida)();        // the same run, hidden
    bool revisar;
};

const SegundoSwitch kSegundos[] = {
    {"/a", "Bajando todos los tesvos", SegundoSwitch::A, &frmMain::Command3_Click, Corrida_Todos, false},
    {"/t", "Bajando todos los tesvos", SegundoSwitch::A, &frmMain::Command3_Click, Corrida_Todos, false},
    {"/n", "Bajando Tesvos Nuevos", SegundoSwitch::N, &frmMain::Command1_Click, Corrida_Nuevos, false},
    {"/i", "Bajando archivos faltantes", SegundoSwitch::A, &frmMain::Command2_Click, Bajar_Incompletos,
     false},
    {"/r", "Revisando archivos", SegundoSwitch::Ninguna, &frmMain::Command3_Click, Corrida_Todos, true},
};

// The run of the second switch, when the dates of the catalogue allow it; null when the program ends
// now ("/x" has none either: its window waits for the user).
const SegundoSwitch* Segundo_Switch(const QString& segundo)
{
    const QDate hoy = platform::Hoy();
    const QDate inutil = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Inutil);
    const QDate exitoso = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Exitoso);
    const bool condicionA = DesdeConfig || (exitoso <= hoy && Conectado && Opciones.DLArchivos);
    const bool condicionN =
        DesdeConfig || (Conectado && Opciones.DLArchivos && exitoso <= hoy && inutil.addDays(2) <= hoy);
    for (const SegundoSwitch& s : kSegundos) {
        if (segundo != QLatin1String(s.switch_))
            continue;
        if ((s.condicion == SegundoSwitch::A && !condicionA) ||
            (s.condicion == SegundoSwitch::N && !condicionN))
            return nullptr;
        return &s;
    }
    return nullptr;
}

// A hidden run ("/s"): no window; the run starts once the program waits for events and ends the
// program. A hidden window with nothing to do could never be closed, so "/s /x" ends at once.
bool Empezar_Corrida_Oculta(const QString& segundo)
{
    const SegundoSwitch* s = Segundo_Switch(segundo);
    if (!s)
        return false;
    SoloRevisar = s->revisar;
    static std::unique_ptr<VistaOculta> vista;
    vista = std::make_unique<VistaOculta>();
    QTimer::singleShot(0, QCoreApplication::instance(), s->corrida);
    return true;
}

// A window started by "/c" with its second switch: the window shrunk to its progress rows runs as a
// click on the button would, or waits for the user with "/x".
bool Actuar_Segundo_Switch(frmMain* ventana, const QString& segundo)
{
    if (segundo == QLatin1String("/x"))
        return DesdeConfig || (Conectado && Opciones.DLArchivos);
    const SegundoSwitch* s = Segundo_Switch(segundo);
    if (!s)
        return false;
    SoloRevisar = s->revisar;
    ventana->Poner_Tamano_Exterior(0, 1440);
    ventana->setWindowTitle(QLatin1String(s->titulo));
    ventana->chkCerrar->setChecked(true);
    ventana->chkCerrar->setEnabled(false);
    // The run starts as a click on its button would, once the program waits for events.
    QTimer::singleShot(0, ventana, [ventana, boton = s->boton] { (ventana->*boton)(); });
    return true;
}

} // namespace

void Cargar_Sitio_Web()
{
    QString sitio = Buscar_Valor(QStringLiteral("SitioWeb")).trimmed();
    while (sitio.endsWith(QLatin1Char('/')) || sitio.endsWith(QLatin1Char('\\')))
        sitio.chop(1);
    if (sitio.isEmpty())
        sitio = kSitioWebPredeterminado;
    else if (!sitio.contains(QLatin1String("://")))
        sitio.prepend(QLatin1String("http://"));
    SitioWeb = sitio;
}

QString Host_Sitio_Web()
{
    return QUrl(SitioWeb).host();
}

bool Main(const QString& lineaComandos)
{
    Cargar_Directorio_Archivos();
    const QString C = lineaComandos.trimmed().toLower();
    platform::PonerTituloPrograma(kTituloDescargador);
    // Asked of every copy, so that a running copy is known to the next one whatever its switches.
    const bool otraCopia = platform::OtraCopiaEnEjecucion();
    if (!C.isEmpty() && !C.startsWith(QLatin1String("/c")) && otraCopia)
        Evitar_Otra_Instancia();
    Cargar_Opciones_Conexion();
    Cargar_Sitio_Web();
    Aplicar_Ajustes_Descarga();
    Conectado = Esta_Conectado();

    const QString primero = C.left(2);
    if (!primero.isEmpty() && primero != QLatin1String("/n") && primero != QLatin1String("/c") &&
        primero != QLatin1String("/s"))
        return false;
    if (primero == QLatin1String("/s"))
        return Empezar_Corrida_Oculta(C.mid(3, 2));
    auto* ventana = new frmMain;
    ventana->setAttribute(Qt::WA_DeleteOnClose, false);
    ventana->Form_Load();
    if (primero.isEmpty() || primero == QLatin1String("/n")) {
        ventana->show();
        return true;
    }
    DesdeConfig = true;
    ventana->show();
    if (!Actuar_Segundo_Switch(ventana, C.mid(3, 2))) {
        delete ventana;
        return false;
    }
    return true;
}

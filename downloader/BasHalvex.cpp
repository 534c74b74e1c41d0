#include "downloader/BasHalvex.h"

#include "downloader/CheckInternetConnectionModule.h"
#include "downloader/CorridaOculta.h"
#include "downloader/Corridas.h"
#include "platform/instances.h"
#include "platform/internet.h"
#include "platform/system.h"
#include "shared/Catalogo.h"
#include "shared/Instancia.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QCoreApplication>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

struct EstadoHalvex
{
    bool Conectado = false;
    bool Marcado = false;
    bool Cancelado = false;
    bool SoloRevisar = false;
    bool DesdeConfig = false;
    qint16 UltimoTesvo = 0;
    qint16 CantTesvos = 0;
    QString SitioWeb = kSitioWebPredeterminado;
};

EstadoHalvex estado;

} // namespace

bool& Conectado = estado.Conectado;
bool& Marcado = estado.Marcado;
bool& Cancelado = estado.Cancelado;
bool& SoloRevisar = estado.SoloRevisar;
bool& DesdeConfig = estado.DesdeConfig;
qint16& UltimoTesvo = estado.UltimoTesvo;
qint16& CantTesvos = estado.CantTesvos;
QString& SitioWeb = estado.SitioWeb;

void Reiniciar_Estado_Halvex()
{
    estado = EstadoHalvex{};
}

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
    ajustes.proxyPuerto = Opciones.ProxyPort >= 1 && Opciones.ProxyPort <= 65535 ? Opciones.ProxyPort : 0;
    platform::FijarAjustesDescarga(ajustes);
}

// The run of each second switch.
const SegundoSwitch kSegundos[] = {
    {"/a", "Bajando todos los tesvos", SegundoSwitch::A, CorridaSwitch::Todos, false},
    {"/t", "Bajando todos los tesvos", SegundoSwitch::A, CorridaSwitch::Todos, false},
    {"/n", "Bajando Tesvos Nuevos", SegundoSwitch::N, CorridaSwitch::Nuevos, false},
    {"/i", "Bajando archivos faltantes", SegundoSwitch::A, CorridaSwitch::Incompletos, false},
    {"/r", "Revisando archivos", SegundoSwitch::Ninguna, CorridaSwitch::Todos, true},
};

void Correr(CorridaSwitch corrida)
{
    switch (corrida) {
    case CorridaSwitch::Todos:
        Bajar_Tesvos(ModoDescarga::Todos);
        break;
    case CorridaSwitch::Nuevos:
        Bajar_Tesvos(ModoDescarga::Nuevos);
        break;
    case CorridaSwitch::Incompletos:
        Bajar_Incompletos();
        break;
    }
}

AbrirVentana abrirVentana = nullptr;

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
    QTimer::singleShot(0, QCoreApplication::instance(), [corrida = s->corrida] { Correr(corrida); });
    return true;
}

} // namespace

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

void Fijar_Abrir_Ventana(AbrirVentana abrir)
{
    abrirVentana = abrir;
}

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
    // A run started by switch works in the files folder alone: a copy of the program at another path
    // that works in the same folder is brought forward, as the guard does, and this one ends.
    static const QStringList corridas{QStringLiteral("/a"), QStringLiteral("/t"), QStringLiteral("/n"),
                                      QStringLiteral("/i"), QStringLiteral("/r")};
    if ((primero == QLatin1String("/s") || primero == QLatin1String("/c")) &&
        corridas.contains(C.mid(3, 2)) && !platform::BloquearCarpetaArchivos(Opciones.DirectorioArchivos)) {
        if (platform::OtraCopiaConTitulo(kTituloDescargador))
            platform::TraerAlFrente(kTituloDescargador);
        platform::TerminarPrograma();
    }
    if (primero == QLatin1String("/s"))
        return Empezar_Corrida_Oculta(C.mid(3, 2));
    // The window, when this program has one; without it there is nothing to show and the program ends.
    return abrirVentana && abrirVentana(C);
}

int Ejecutar_Programa(const QString& lineaComandos)
{
    if (!Main(lineaComandos))
        return 0;
    const int resultado = QCoreApplication::exec();
    platform::CerrarConexionesDescarga();
    return resultado;
}

QString Uso_Descargador()
{
    return QStringLiteral(
        "Uso: Halvex.exe [PRIMERO [SEGUNDO]]\n"
        "Halvex baja de Internet los tesvos de Abisora a la carpeta de archivos.\n"
        "\n"
        "PRIMERO:\n"
        "  nada, o /n    abre la ventana; el usuario elige qué bajar\n"
        "  /c SEGUNDO    abre la ventana y hace SEGUNDO sin mirar fechas ni conexión\n"
        "  /s SEGUNDO    hace SEGUNDO sin ventana, si la fecha y la conexión lo permiten\n"
        "SEGUNDO:\n"
        "  /a, /t        baja todos los tesvos\n"
        "  /n            baja los tesvos nuevos\n"
        "  /i            baja los archivos que faltan\n"
        "  /r            revisa los archivos ya bajados, sin conectarse\n"
        "  /x            no baja nada; con /c, la ventana espera al usuario\n"
        "\n"
        "Estado de salida de una corrida con /s (y su motivo en la salida de errores):\n"
        "  0  terminó bien, con tesvos nuevos o sin ellos (o no tocaba bajar)\n"
        "  1  sin conexión con el sitio\n"
        "  2  no hay espacio en el disco, o la carpeta de archivos no acepta archivos\n"
        "  3  el certificado del sitio no es de una autoridad de confianza\n"
        "  4  el certificado del sitio está vencido\n"
        "  5  el certificado es de otro sitio\n"
        "  6  el proxy pide usuario y clave\n"
        "  7  demasiadas redirecciones, o redirecciones en círculo\n"
        "  8  redirección a una dirección que no es http ni https\n"
        "  9  redirección de https a http, rechazada\n"
        "  Salvo 0, toda corrida así cuenta como una que no trajo nada.\n"
        "\n"
        "  --listar-en-xscreensaver\n"
        "                pone Abisora en la lista de xscreensaver de un usuario que lo usa,\n"
        "                y nada más (lo hace el paquete al entrar cada usuario)\n"
        "  -h, --help    muestra este texto y termina\n");
}

#include "saver/mSSaver.h"

#include "platform/instances.h"
#include "platform/system.h"
#include "platform/windowing.h"
#include "resources/recursos.h"
#include "saver/OpcionesDeLinea.h"
#include "saver/frmSSaver.h"
#include "saver/frmSsetup.h"
#include "saver/vSSaver.h"
#include "shared/Instancia.h"
#include "shared/Numeros.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>

namespace {

struct EstadoArranque
{
    qint32 Modo = 0;
    platform::Rectangulo RectPantalla;
    quintptr VentanaPreview = 0;
    quintptr VentanaAnfitriona = 0;
};

EstadoArranque estado;

} // namespace

qint32& Modo = estado.Modo;
platform::Rectangulo& RectPantalla = estado.RectPantalla;
quintptr& VentanaPreview = estado.VentanaPreview;
quintptr& VentanaAnfitriona = estado.VentanaAnfitriona;

void Reiniciar_Arranque()
{
    estado = EstadoArranque{};
}

namespace {

quintptr Leer_Identificador_Ventana(const QString& texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    const qulonglong valor = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                                 ? t.mid(2).toULongLong(&ok, 16)
                                 : t.toULongLong(&ok, 10);
    return ok && valor <= 0xFFFFFFFFull ? static_cast<quintptr>(valor) : 0;
}

// The saver window ends the program when it unloads; a request from outside to end (a signal, or a
// host window that goes away) unloads it first, so that its settings are written.
frmSSaver* Nueva_Ventana()
{
    auto* ventana = new frmSSaver;
    Conectar_Show(*ventana);
    QObject::connect(ventana, &QObject::destroyed, qApp, [] { QCoreApplication::exit(0); });
    const QPointer<frmSSaver> guardada(ventana);
    platform::AlPedirCierre([guardada] {
        if (guardada)
            guardada->Descargar();
    });
    return ventana;
}

void Cerrar_Con_Su_Anfitriona(frmSSaver* ventana, quintptr anfitriona)
{
    const QPointer<frmSSaver> guardada(ventana);
    platform::VigilarVentanaAjena(anfitriona, [guardada] {
        if (guardada)
            guardada->Descargar();
    });
}

void Modo_Pantalla_Completa(const QString& lineaComandos)
{
    Modo = 1;
    VentanaAnfitriona = Ventana_De_XScreensaver(lineaComandos);
    RectPantalla =
        VentanaAnfitriona ? platform::RectanguloCliente(VentanaAnfitriona) : platform::RectanguloEscritorio();
    if (VentanaAnfitriona && RectPantalla.Right == 0)
        VentanaAnfitriona = 0, RectPantalla = platform::RectanguloEscritorio();
    platform::PunteroOcupado();
    frmSSaver* ventana = Nueva_Ventana();
    // Placed before its load, so that a background kind that shows the window during the load
    // shows it where it belongs; shown after it.
    if (VentanaAnfitriona &&
        platform::PrepararIncrustacion(ventana, VentanaAnfitriona, RectPantalla.Right, RectPantalla.Bottom)) {
        ventana->Form_Load();
        platform::MostrarPreparada(ventana);
        Cerrar_Con_Su_Anfitriona(ventana, VentanaAnfitriona);
        return;
    }
    VentanaAnfitriona = 0;
    platform::PrepararEncima(ventana, RectPantalla.Right, RectPantalla.Bottom);
    ventana->Form_Load();
    platform::MostrarPreparada(ventana);
    ventana->Cubrir_Otras_Pantallas();
}

bool Modo_Vista_Previa(const QString& lineaComandos)
{
    Modo = 4;
    platform::PonerTituloPrograma(platform::TituloPrograma() + QStringLiteral(" (Preview)"));
    VentanaPreview = static_cast<quintptr>(static_cast<quint32>(Leer_Numero_Final(lineaComandos)));
    RectPantalla = platform::RectanguloCliente(VentanaPreview);
    // Without a usable preview window the saver would live on as an invisible 0 x 0 window that no
    // input can end, so the program ends instead.
    if (RectPantalla.Right <= 0 || RectPantalla.Bottom <= 0)
        return false;
    platform::PunteroOcupado();
    frmSSaver* ventana = Nueva_Ventana();
    if (!platform::PrepararIncrustacion(ventana, VentanaPreview, RectPantalla.Right, RectPantalla.Bottom)) {
        platform::RestaurarPuntero();
        delete ventana;
        return false;
    }
    ventana->Form_Load();
    ventana->setWindowTitle(QStringLiteral("Preview"));
    platform::MostrarPreparada(ventana);
    Cerrar_Con_Su_Anfitriona(ventana, VentanaPreview);
    return true;
}

// "/c:N" names the window of the display settings that asked for the dialog; the dialog stays above it.
void Modo_Configuracion(const QString& lineaComandos)
{
    auto* dialogo = new frmSsetup;
    dialogo->Form_Load();
    platform::MostrarDialogo(dialogo,
                             static_cast<quintptr>(static_cast<quint32>(Leer_Numero_Final(lineaComandos))));
}

} // namespace

bool Verificar_Integridad()
{
    return QFileInfo(platform::ArchivoPrograma()).isReadable() &&
           Recursos_Integros(Recursos_Del_Salvapantallas());
}

qint32 Leer_Numero_Final(const QString& texto)
{
    const QString t = texto.trimmed();
    for (qsizetype n = t.size(); n >= 1; --n) {
        const QString cola = t.right(n);
        if (EsNumerico(cola))
            return Acotar<qint32>(cola.trimmed()
                                      .replace(QLatin1Char('d'), QLatin1Char('e'))
                                      .replace(QLatin1Char('D'), QLatin1Char('e'))
                                      .toDouble());
    }
    return 0;
}

quintptr Ventana_De_XScreensaver(const QString& lineaComandos)
{
    static const QRegularExpression opcion(QStringLiteral("-window-id\\s+(\\S+)"));
    const QRegularExpressionMatch m = opcion.match(lineaComandos);
    if (m.hasMatch())
        return Leer_Identificador_Ventana(m.captured(1));
    return Leer_Identificador_Ventana(qEnvironmentVariable("XSCREENSAVER_WINDOW"));
}

bool Main(const QString& lineaComandos)
{
    if (!Verificar_Integridad()) {
        QMessageBox::critical(nullptr, kTituloSalvapantallas,
                              QStringLiteral("El protector de pantalla Abisora está dañado y no puede "
                                             "iniciarse. Vuelva a instalarlo."));
        return false;
    }
    // The launch state is decided here alone, from this command line and nothing left before it.
    Reiniciar_Arranque();
    const QString C = lineaComandos.trimmed();
    // A show or a preview may be asked to end (by the screen-saver daemon) before its window exists:
    // the request waits until the event loop runs and then unloads the window, which writes the
    // settings, instead of ending the program on the spot.
    const QString modo = C.left(2).toUpper();
    if (modo == QLatin1String("/S") || modo == QLatin1String("/P"))
        platform::AlPedirCierre([] {});
    platform::PonerTituloPrograma(kTituloSalvapantallas + QLatin1Char(' ') + C);
    // Asked of every copy, so that a running copy is known to the next one whatever its mode.
    const bool otraCopia = platform::OtraCopiaEnEjecucion();
    if (!C.isEmpty() && C.left(2).toUpper() != QLatin1String("/C") && otraCopia)
        Evitar_Otra_Instancia();

    const QString dos = C.left(2);
    Fijar_Opciones_De_Linea(Leer_Opciones_De_Linea(C.mid(2)));
    if (dos == QLatin1String("/s") || dos == QLatin1String("/S")) {
        Modo_Pantalla_Completa(C);
        return true;
    }
    if (dos == QLatin1String("/p") || dos == QLatin1String("/P"))
        return Modo_Vista_Previa(C);
    if (dos.isEmpty() || dos == QLatin1String("/c") || dos == QLatin1String("/C")) {
        Modo_Configuracion(C);
        return true;
    }
    return false;
}

QString Uso_Salvapantallas()
{
    return QStringLiteral(
        "Uso: Abisora.scr [/s | /p VENTANA | /c] [OPCIONES]\n"
        "Salvapantallas Abisora: muestra tesvos, páginas ilustradas sobre el mar.\n"
        "\n"
        "  /s            muestra los tesvos a pantalla completa\n"
        "  /p VENTANA    muestra la vista previa dentro de la ventana de ese número\n"
        "  /c, o nada    abre las opciones de Abisora\n"
        "  -h, --help    muestra este texto y termina\n"
        "\n"
        "Opciones del show (con uno o dos guiones); valen solo para ese show y no cambian\n"
        "las opciones guardadas:\n"
        "  -velocidad N  velocidad del texto, de 1 a 25\n"
        "  -letra N      tamaño de la letra, de 5 a 20 puntos\n"
        "  -fondo N      1 burbujas, 2 transparente, 3 dibujo fijo, 5 el fondo de cada tesvo\n"
        "  -orden N      0 al azar, 1 desde el primero, 2 desde el último visto\n"
        "  -sonido, -sin-sonido\n"
        "                con o sin sonido de burbujas\n"
        "  -window-id VENTANA\n"
        "                dibuja dentro de esa ventana (la vista previa de xscreensaver)\n");
}

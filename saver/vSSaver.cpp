#include "saver/vSSaver.h"

#include "platform/shell.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/windowing.h"
#include "resources/recursos.h"
#include "saver/frmFotos.h"
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "saver/modNoFlickScroll.h"
#include "shared/Catalogo.h"
#include "shared/HTML2Text.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"
#include "shared/PaginaTesvo.h"

#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QSet>

#include <random>

namespace {

// The module's state: the in-memory catalogue, the lines of the current text, the saver window the
// show runs in (one per program run) and the motion timer's state between ticks.
struct EstadoShow
{
    bool NoHayTesvos = false;
    QVector<qint16> Posiciones;
    QStringList ArchivosHTML;
    QStringList Renglones;
    qint32 UltimoRenglon = 0;
    qint64 VersionRenglones = 0;

    frmSSaver* ventanaShow = nullptr;
    qint64 ultimoTick = 0;
    bool primerTickHecho = false;
    // Steps slept through, made up at the next tick.
    int pasosPendientes = 0;
};

EstadoShow estado;

} // namespace

bool& NoHayTesvos = estado.NoHayTesvos;
QVector<qint16>& Posiciones = estado.Posiciones;
QStringList& ArchivosHTML = estado.ArchivosHTML;
QStringList& Renglones = estado.Renglones;
qint32& UltimoRenglon = estado.UltimoRenglon;
qint64& VersionRenglones = estado.VersionRenglones;

void Reiniciar_Show()
{
    estado = EstadoShow{};
}

namespace {

const QString kSaltoLinea = QStringLiteral("\r\n");

// U, the last index of Posiciones. It is one more than the last catalogued number, so with
// Ultimo_Tesvo_Cacheado at 32767 it is 32768: kept in 32 bits, as every walk over the numbers is, so
// that no walk wraps around the 16-bit range and runs forever.
qint32 UltimoIndice()
{
    return static_cast<qint32>(Posiciones.size() - 1);
}

// Random rotation: any catalogued tesvo other than the one shown last. The generator is seeded once
// from the clock and the system's entropy: reseeding from a millisecond clock at every choice would
// repeat the same draws for choices made within one millisecond.
bool Presente(qint32 n)
{
    return n >= 1 && n <= UltimoIndice() && Posiciones[n] > 0;
}

qint16 Elegir_Al_Azar(qint16 actual)
{
    const qint32 U = UltimoIndice();
    // Every catalogued tesvo has one page path (index 0 is unused): counting them costs nothing,
    // where a walk over every number would cost 32,768 tests at each choice of a damaged catalogue.
    const auto presentes = ArchivosHTML.size() - 1;
    if (presentes == 1 && Tesvo_Presente(actual))
        return actual;
    static std::mt19937 generador(
        static_cast<std::mt19937::result_type>(QDateTime::currentMSecsSinceEpoch() ^ std::random_device{}()));
    std::uniform_real_distribution<double> azar(0.0, 1.0);
    for (;;) {
        const auto n = static_cast<qint32>(U * azar(generador) + 1);
        if (Presente(n) && n != actual)
            return static_cast<qint16>(n);
    }
}

qint16 Siguiente_En_Orden(qint16 actual)
{
    if (actual == 0)
        return 1;
    const qint32 U = UltimoIndice();
    qint32 n = actual + 1;
    while (!Presente(n)) {
        ++n;
        if (n > U)
            n = 1;
    }
    return static_cast<qint16>(n);
}

} // namespace

void Cargar_Catalogo()
{
    NoHayTesvos = false;
    Posiciones.clear();
    ArchivosHTML = QStringList{QString()};
    const ListaCatalogo lista = Enumerar_Catalogo_Salvapantallas(Opciones.DirectorioArchivos);
    if (!lista.existe) {
        NoHayTesvos = true;
        return;
    }
    Posiciones = QVector<qint16>(qMax<qint32>(lista.ultimo, 0) + 2, 0);
    for (const EntradaCatalogo& entrada : lista.entradas) {
        if (entrada.numero < 1 || entrada.numero >= Posiciones.size() - 1)
            continue;
        ArchivosHTML << entrada.archivoHTML;
        Posiciones[entrada.numero] = static_cast<qint16>(ArchivosHTML.size() - 1);
    }
    if (ArchivosHTML.size() == 1)
        NoHayTesvos = true;
}

bool Toca_Descargar()
{
    const QDate hoy = platform::Hoy();
    const QDate inutil = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Inutil);
    const QDate exitoso = Leer_Fecha_Catalogo(Opciones.DirectorioArchivos, Catalogo::Ultimo_DL_Exitoso);
    // A run that could not store what it fetched is not repeated before the next day, or before the
    // disk has more room than it had then.
    return inutil.addDays(2) <= hoy && Opciones.DLArchivos && exitoso <= hoy &&
           !Falta_De_Espacio_Vigente(Opciones.DirectorioArchivos);
}

void Iniciar_Descargador()
{
    platform::EjecutarPrograma(Opciones.DirectorioArchivos + QStringLiteral("\\Halvex.exe"),
                               {QStringLiteral("/s"), QStringLiteral("/n")}, Opciones.DirectorioArchivos);
}

bool Tesvo_Presente(qint16 n)
{
    return Presente(n);
}

qint16 Elegir_Tesvo(qint16 n)
{
    const qint16 A = Opciones.TesvoActual;
    const qint16 F = Opciones.TesvoAMostrar;
    const qint32 U = UltimoIndice();
    qint32 elegido = n;
    if (n != A && n != F) {
        if (F != 0)
            Opciones.TesvoAMostrar = n;
    } else if (F != 0) {
        elegido = F;
    } else if (Opciones.OrdenRotacion != 0) {
        elegido = Siguiente_En_Orden(A);
    } else {
        elegido = Elegir_Al_Azar(A);
    }
    // An absent number settles on the nearest catalogued one below it; past the end it starts at 1.
    while (!Presente(elegido)) {
        if (elegido > U) {
            elegido = 1;
        } else {
            --elegido;
            if (elegido < 1)
                elegido = U;
        }
    }
    return static_cast<qint16>(elegido);
}

QString Cortar_Lineas(const QString& texto, int anchoArea, const std::function<int(const QString&)>& ancho)
{
    QString t = texto;
    qsizetype a = 0; // start of the line being examined
    for (;;) {
        if (a >= t.size() - 1)
            return t;
        const qsizetype p = t.indexOf(kSaltoLinea, a);
        qsizetype limite; // a blank before this index may become the break
        qsizetype fin;    // end of the line being examined
        if (p >= 0) {
            if (ancho(t.mid(a, p - a)) <= anchoArea) {
                a = p + 2;
                continue;
            }
            limite = p;
            fin = p;
        } else {
            if (ancho(t.mid(a)) <= anchoArea)
                return t;
            limite = t.size() - 1;
            fin = t.size();
        }
        qsizetype corte = -1;
        for (qsizetype d = t.indexOf(QLatin1Char(' '), a);
             d >= 0 && d < limite && ancho(t.mid(a, d - a)) < anchoArea;
             d = t.indexOf(QLatin1Char(' '), d + 1))
            corte = d;
        if (corte >= 0) {
            t.replace(corte, 1, kSaltoLinea);
            a = corte + 2;
            continue;
        }
        // A word wider than the whole area: cut it after the last character that still fits.
        qsizetype cabe = 1;
        qsizetype hasta = fin - a - 1;
        while (cabe < hasta) {
            const qsizetype medio = (cabe + hasta + 1) / 2;
            if (ancho(t.mid(a, medio)) <= anchoArea)
                cabe = medio;
            else
                hasta = medio - 1;
        }
        t.insert(a + cabe, kSaltoLinea);
        a += cabe + 2;
    }
}

void Separar_Lineas(const QString& texto)
{
    Renglones = texto.split(kSaltoLinea);
    UltimoRenglon = static_cast<qint32>(Renglones.size() - 1);
    ++VersionRenglones;
}

namespace {

// The motion's cadence: one step every 10 ms.
constexpr int kIntervaloPaso = 10;
// Steps that would change nothing on the screen are slept through, at most this many in a row, and
// made up at the next tick: the text reaches the same positions at the same times, and the program
// wakes only when a pixel moves.
constexpr int kPasosDormidosMaximo = 50;

const QString kFondoDeStock = QStringLiteral("gotasc.jpg");

const QByteArray& Sonido_Burbujas()
{
    static const QByteArray sonido = [] {
        QFile archivo(kSonidoBurbujas);
        return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
    }();
    return sonido;
}

void Sonar()
{
    if (Opciones.HabilitarSonidos && Modo != 4)
        platform::ReproducirSonido(Sonido_Burbujas());
}

// A picture of the cache; a file outside the files folder, or one that does not decode (or has no
// size), counts as missing.
QImage Cargar_Imagen(const QString& ruta)
{
    const QString real = platform::ArchivoDentroDe(Opciones.DirectorioArchivos, ruta);
    if (real.isEmpty())
        return {};
    QImage imagen(real);
    if (imagen.width() <= 0 || imagen.height() <= 0)
        return {};
    return imagen;
}

QImage Foto_De_Stock()
{
    return frmFotos::Instancia()->imgfulvo->Picture();
}

// Elements that the redraw leaves alone.
const QStringList kSinRedibujar = {QStringLiteral("lbltitulo"), QStringLiteral("imgfoto1")};

void Poner_Texto(frmSSaver& ventana, const QString& texto)
{
    const QFontMetrics medida(ventana.FuenteTexto());
    const auto ancho = [&medida](const QString& s) { return medida.horizontalAdvance(s); };
    Separar_Lineas(Cortar_Lineas(texto, AreaTexto.Right - AreaTexto.Left, ancho));
}

void Fondo_Del_Tesvo(frmSSaver& ventana, const PaginaTesvo& pagina, const QString& carpeta)
{
    const QImage propio =
        pagina.FondoPagina.isEmpty() ? QImage() : Cargar_Imagen(carpeta + pagina.FondoPagina);
    if (!propio.isNull()) {
        if (pagina.FondoPagina.contains(FondoCargado))
            return;
        ventana.Picture1->PonerPicture(propio);
        FondoCargado = pagina.FondoPagina;
    } else {
        if (FondoCargado == kFondoDeStock)
            return;
        ventana.Picture1->PonerPicture(ventana.Image1->Picture());
        FondoCargado = kFondoDeStock;
    }
    ventana.Armar_Fondo();
    // The whole window is painted again from the new buffer (which also retakes the snapshot).
    ventana.update();
}

void Poner_Foto(frmSSaver& ventana, Imagen& elemento, const QImage& foto, double ancho, double alto)
{
    ventana.Picture2->PonerPicture(foto.isNull() ? Foto_De_Stock() : foto);
    elemento.hide();
    Ajustar_Foto(ventana, elemento, ancho, alto);
    elemento.PonerPicture(ventana.Picture2->Picture());
    elemento.show();
}

// A running timer restarts with a new interval; an unchanged one is left alone (restarting it at every
// tick would cost a timer registration each time); a stopped one keeps the interval for its next start.
void Poner_Intervalo(QTimer& timer, int ms)
{
    if (timer.interval() == ms)
        return;
    if (timer.isActive())
        timer.start(ms);
    else
        timer.setInterval(ms);
}

void Primer_Tick(frmSSaver& ventana)
{
    ventana.Timer2->stop();
    Cargar_Catalogo();
    ventana.imgFoto1->PonerPicture(Foto_De_Stock());
    ventana.imgFoto1->hide();
    ventana.Label1->hide();
    if (NoHayTesvos)
        Mostrar_Sin_Tesvos(ventana);
    else
        Mostrar_Tesvo(Opciones.TesvoAMostrar);
    ventana.ssTimer->start();
    if (Modo == 1)
        platform::OcultarPuntero();
}

void Tick_Movimiento(frmSSaver& ventana)
{
    const qint64 ahora = platform::TickCount();
    if (estado.ultimoTick == 0)
        estado.ultimoTick = ahora;
    if (estado.ultimoTick < ahora) {
        estado.ultimoTick = ahora;
        const auto paso = Acotar<qint16>(Opciones.VelocMov / 10.0 * ventana.ty());
        if (!estado.primerTickHecho) {
            estado.primerTickHecho = true;
            ventana.repaint();
            Tomar_Fondo_Texto(ventana, AreaTexto);
        }
        for (; estado.pasosPendientes > 0; --estado.pasosPendientes)
            Mover_Texto(ventana, AreaTexto, paso, 1);
        Mover_Texto(ventana, AreaTexto, paso, 1);
        estado.pasosPendientes = Pasos_Sin_Cambio(ventana, paso, kPasosDormidosMaximo);
        Poner_Intervalo(*ventana.ssTimer, kIntervaloPaso * (1 + estado.pasosPendientes));
    }
    if (!ventana.Timer1->isActive())
        ventana.Timer1->start();
}

void Tick_Descarga(frmSSaver& ventana)
{
    if (Toca_Descargar())
        Iniciar_Descargador();
    ventana.Timer1->stop();
}

void Paginar(int paso)
{
    if (NoHayTesvos)
        return;
    MovimientoIniciado = false;
    Mostrar_Tesvo(Tesvo_Vecino(Posiciones, Opciones.TesvoActual, paso));
    // The new text starts from the bottom at the next step, not after steps the timer meant to sleep.
    estado.pasosPendientes = 0;
    if (estado.ventanaShow)
        Poner_Intervalo(*estado.ventanaShow->ssTimer, kIntervaloPaso);
}

} // namespace

void Conectar_Show(frmSSaver& ventana)
{
    estado.ventanaShow = &ventana;
    estado.ultimoTick = 0;
    estado.primerTickHecho = false;
    estado.pasosPendientes = 0;
    MovimientoIniciado = false;
    QObject::connect(ventana.Timer2, &QTimer::timeout, &ventana, [&ventana] { Primer_Tick(ventana); });
    QObject::connect(ventana.ssTimer, &QTimer::timeout, &ventana, [&ventana] { Tick_Movimiento(ventana); });
    QObject::connect(ventana.Timer1, &QTimer::timeout, &ventana, [&ventana] { Tick_Descarga(ventana); });
    QObject::connect(&ventana, &QObject::destroyed, [] {
        estado.ventanaShow = nullptr;
        Liberar_Fondo_Texto();
        Reiniciar_Movimiento();
    });
    ventana.Paginar = Paginar;
    ventana.Tomar_Fondo_Texto = [&ventana] { Tomar_Fondo_Texto(ventana, AreaTexto); };
    ventana.Detener_Sonido = platform::DetenerSonido;
}

void Mostrar_Tesvo(qint16 n)
{
    if (!estado.ventanaShow)
        return;
    // Every catalogued tesvo has its page path in ArchivosHTML (index 0 is unused).
    const auto catalogados = ArchivosHTML.size() - 1;
    QSet<qint16> faltantes;
    while (catalogados > 0) {
        n = Elegir_Tesvo(n);
        Opciones.TesvoActual = n;
        const QString ruta = Opciones.DirectorioArchivos + ArchivosHTML.value(Posiciones[n]);
        // A page outside the files folder counts as missing.
        if (!platform::ArchivoDentroDe(Opciones.DirectorioArchivos, ruta).isEmpty()) {
            Cargar_Tesvo(*estado.ventanaShow, ruta);
            return;
        }
        // A missing page: the next one is chosen, starting from it.
        faltantes.insert(n);
        if (faltantes.size() >= catalogados)
            break;
        n = 0;
    }
    // Not one catalogued page is on disk.
    NoHayTesvos = true;
    Mostrar_Sin_Tesvos(*estado.ventanaShow);
}

void Cargar_Tesvo(frmSSaver& ventana, const QString& ruta)
{
    Sonar();
    // Read where the page really lies, and only inside the files folder; the number still comes from
    // the name the catalogue gives.
    const QString real = platform::ArchivoDentroDe(Opciones.DirectorioArchivos, ruta);
    PaginaTesvo pagina = real.isEmpty() ? Cortar_Pagina_Tesvo(QString(), ruta) : Leer_Pagina_Tesvo(real);
    pagina.Numero = Numero_De_Ruta(ruta);
    const QString carpeta = CarpetaPagina(ruta);
    ventana.lblNroTesvo->PonerCaption(QStringLiteral("Tesvo Nro.: ") + QString::number(pagina.Numero));
    if (Opciones.Fondo == 5)
        Fondo_Del_Tesvo(ventana, pagina, carpeta);
    Poner_Foto(ventana, *ventana.imgFoto1,
               pagina.Foto.isEmpty() ? QImage() : Cargar_Imagen(carpeta + pagina.Foto), AnchoFoto1,
               AltoFoto1);
    if (!pagina.FotoTexto.isEmpty())
        Poner_Foto(ventana, *ventana.imgFoto2, Cargar_Imagen(carpeta + pagina.FotoTexto), AnchoFoto2,
                   AltoFoto2);
    else
        ventana.imgFoto2->hide();
    if (!pagina.Titulo.isEmpty())
        ventana.lblTitulo->PonerCaption(pagina.Titulo);
    if (!pagina.NotaAlPie.trimmed().isEmpty())
        ventana.lblNotaAlPie->PonerCaption(Html_A_Texto(pagina.NotaAlPie));
    else
        ventana.lblNotaAlPie->PonerCaption(ventana.lblNotaAlPie->Tag);
    Poner_Texto(ventana, QStringLiteral("      ") + Html_A_Texto(pagina.Texto));
    ventana.Redibujar_Elementos(kSinRedibujar);
}

QString Texto_Sin_Tesvos()
{
    const QString salto = QStringLiteral("\r\n");
    return QStringLiteral("Abisora es una creación de Fulvo Quenardi.") + salto + salto +
           QStringLiteral("Tiene por objeto difundir aspectos desconocidos del mar porque : ") + salto +
           QLatin1Char('"') + kLema + QLatin1Char('"') + salto + salto +
           QStringLiteral("Si querés leer más tesvos, Los podes encontrar en ") +
           (QStringLiteral("http://") + kSitioWebKVT + QStringLiteral("/tesvos.html")).toUpper() +
           QStringLiteral(", es página liviana y la podés distribuir entre tus amigos.") +
           QStringLiteral("O podés enviar un mail a ") + kCorreoKVT.toUpper() +
           QStringLiteral(" incluyendo en el Asunto: \"Abisora\"") + salto +
           QStringLiteral(
               "Este Salva Pantallas (o ScreenSaver) es una forma más de disfrutar los Abisora. ") +
           salto + salto +
           QStringLiteral(
               "En este equipo no hay ningun Tesvo almacenado, por lo cual será necesario bajarlos "
               "del Sitio internet de KVT ") +
           salto + salto +
           QStringLiteral(
               "Si usted lo permite, este programa bajará nuevos tesvos periodicamente, aunque Usted "
               "tambien puede bajar tesvos manualmente, por medio del botón correspondiente en la "
               "pantalla de configuración del programa") +
           salto + salto + QStringLiteral("Espero que lo disfruten ...");
}

void Mostrar_Sin_Tesvos(frmSSaver& ventana)
{
    Sonar();
    ventana.lblNroTesvo->PonerCaption(QStringLiteral("Tesvo Nro.: 0"));
    Poner_Foto(ventana, *ventana.imgFoto1, QImage(), AnchoFoto1, AltoFoto1);
    ventana.imgFoto2->hide();
    ventana.lblTitulo->PonerCaption(QStringLiteral("No hay Tesvos para Mostrar"));
    Poner_Texto(ventana, Texto_Sin_Tesvos());
    ventana.Redibujar_Elementos(kSinRedibujar);
}

void Ajustar_Foto(frmSSaver& ventana, Imagen& elemento, double anchoCaja, double altoCaja)
{
    const QSize natural = ventana.Picture2->Interior();
    const double PW = natural.width() * ventana.tx();
    const double PH = natural.height() * ventana.ty();
    elemento.Width = anchoCaja;
    elemento.Height = altoCaja;
    if (PW > 0 && PH > 0) {
        if (platform::BitsPorPixel() > 8 && Opciones.AgrandarFotos) {
            const float r = static_cast<float>(PH) / static_cast<float>(PW);
            if (r > 1)
                elemento.Width = anchoCaja / r;
            else if (r < 1)
                elemento.Height = altoCaja * r;
        } else {
            if (altoCaja > PH)
                elemento.Height = PH;
            if (anchoCaja > PW)
                elemento.Width = PW;
        }
    }
    elemento.Ubicar(ventana.tx(), ventana.ty());
}

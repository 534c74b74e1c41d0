/*
 * Implements the saver window. At load it reads the settings, scales a layout drawn in twips for a
 * 1024 x 768 screen to the actual screen rectangle, picks the text font and builds the background
 * buffer through the window's composition. Each paint copies that buffer and then lets the
 * composition draw the moving text's frame on top, skipping the buffer when the frame alone covers
 * the repaint. Keys and mouse events, whether on the window or on a black Cortina over another
 * screen, go through the Form_ handlers, which page, pause the text, show the credits or close the
 * window. Closing runs once: it stops the timers, hides the curtains, takes the window off screen,
 * then frees the buffer and writes the settings.
 */
#include "saver/frmSSaver.h"

#include "resources/recursos.h"
#include "saver/OpcionesDeLinea.h"
#include "saver/frmFotos.h"
#include "saver/mSSaver.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// The one record behind the global names below; it lives for the whole program, so references to
// its fields never dangle.
EstadoSSaver estado;
} // namespace

// Bound once, at static initialisation, to fields of `estado`; other parts read and write the
// record through these names.
platform::Rectangulo& AreaTexto = estado.AreaTexto;
qint16& AnchoFoto1 = estado.AnchoFoto1;
qint16& AltoFoto1 = estado.AltoFoto1;
qint16& AnchoFoto2 = estado.AnchoFoto2;
qint16& AltoFoto2 = estado.AltoFoto2;
QString& FondoCargado = estado.FondoCargado;

void Reiniciar_Estado_SSaver()
{
    // Assigns a fresh record into the same object, so the references above stay bound and now see
    // the default values.
    estado = EstadoSSaver{};
}

namespace {

// The design: place and size in twips on a 1024 x 768 screen at 15 twips per pixel.
constexpr Medidas dFoto1{120, 840, 4965, 4965};
constexpr Medidas dFoto2{120, 6000, 3375, 3375};
constexpr Medidas dTitulo{5160, 840, 5685, 915};
constexpr Medidas dTesvos{240, 120, 3885, 555};
constexpr Medidas dFulvoQue{4440, 360, 2415, 405};
constexpr Medidas dKVT1{7440, 120, 3255, 285};
constexpr Medidas dKVT2{7320, 360, 4335, 255};
constexpr Medidas dLogoKVT{6480, 0, 735, 735};
constexpr Medidas dNroTesvo{8520, 9600, 2655, 255};
constexpr Medidas dNotaAlPie{480, 9600, 9735, 285};
constexpr Medidas dBarra1Izq{120, 120, 255, 660};
constexpr Medidas dBarra1Der{10440, 120, 705, 630};
constexpr Medidas dBarra2Izq{240, 8880, 255, 660};
constexpr Medidas dBarra2Der{10080, 8880, 705, 630};
constexpr Medidas dLabel1{5400, 6600, 4215, 375};
// Each bar's centre line: one Y and two X ends, in design twips.
constexpr double dLinea1Y = 735, dLinea1X1 = 240, dLinea1X2 = 10080;
constexpr double dLinea2Y = 9495, dLinea2X1 = 360, dLinea2X2 = 10200;
// Scaled with fy in Disponer_Elementos like a twip value, then cast to a whole border width.
constexpr double dGrosorLinea = 2;
// Design font sizes in points.
constexpr double dLetraVentana = 14.25;
constexpr double dLetraTitulo = 20.25;
constexpr double dLetraRotulo = 11.25;
constexpr double dLetraNumero = 12;

// The footnote as designed; Form_Load appends a second line with the motto, and Tag keeps that
// full text while the credits replace the caption.
const QString kNotaAlPieDiseño = QStringLiteral("Textos de Fulvo Quenardi, Director de Kavetra - ") +
                                 kSitioWebKVT + QStringLiteral(" - Tel. ") + kTelefonoKVT;
const QString kCreditos = QStringLiteral("Abisora, protector de pantalla hecho para Kavetra por el equipo "
                                         "Abisora. Consultas: ") +
                          kCorreoKVT + QStringLiteral(" - ") + kSitioWebKVT + QStringLiteral(" - Tel. ") +
                          kTelefonoKVT;

// A(v): v when it is at least 1, else 1.
double A(double v)
{
    // Keeps every scaled size and position at least 1: A(0.4) = 1, A(0) = 1, A(-3) = 1, A(12.8) =
    // 12.8. A NaN also fails the test and gives 1.
    return v >= 1 ? v : 1;
}

QFont Fuente(const QString& nombre, double puntos, bool negrita, bool subrayada = false)
{
    QFont f(nombre);
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    f.setUnderline(subrayada);
    return f;
}

// Takes the font by value, so the caller's family, weight and underline are kept and only the size
// changes.
QFont ConTamaño(QFont f, double puntos)
{
    f.setPointSizeF(puntos);
    return f;
}

// Maps a Qt key to the codes the Form_Key handlers compare against; any key that is not one of the
// four named codes falls through to their default branch.
int Codigo_Virtual(const QKeyEvent* evento)
{
    switch (evento->key()) {
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_Menu:
        return vbKeyApps;
    default:
        // Letters and digits keep their codes; every other key only has to differ from the four above.
        if ((evento->key() >= Qt::Key_0 && evento->key() <= Qt::Key_9) ||
            (evento->key() >= Qt::Key_A && evento->key() <= Qt::Key_Z))
            return evento->key();
        return 0xFF;
    }
}

// Lets the Space release resume the text timer only when it is stopped, so a running timer keeps
// its phase.
void Habilitar(QTimer* timer)
{
    // Enabling a timer that runs does not restart its interval.
    if (!timer->isActive())
        timer->start();
}

} // namespace

// A black window over a screen other than the primary one; what the user does there reaches the
// saver window.
class Cortina : public QWidget
{
public:
    // A top-level window with no parent, so it is not deleted with the saver window.
    // WA_DeleteOnClose makes close() delete it, and WA_ShowWithoutActivating keeps the keyboard
    // focus on the saver window when it appears.
    Cortina(frmSSaver* ventana, QScreen* pantalla)
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), ventana_(ventana)
    {
        setObjectName(QStringLiteral("Cortina"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setMouseTracking(true);
        QPalette paleta = palette();
        paleta.setColor(QPalette::Window, Qt::black);
        setPalette(paleta);
        setAutoFillBackground(true);
        // The screen is set before the geometry, so the full-screen rectangle is taken on that
        // screen.
        setScreen(pantalla);
        setGeometry(pantalla->geometry());
    }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Tecla_Pulsada and the other handlers are private; Cortina reaches them as a friend of
        // frmSSaver.
        Reenviar([&] { ventana_->Tecla_Pulsada(e); });
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        Reenviar([&] { ventana_->Tecla_Soltada(e); });
    }
    void mousePressEvent(QMouseEvent*) override
    {
        Reenviar([&] { ventana_->Form_MouseDown(); });
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        Reenviar([&] { ventana_->Form_Click(); });
    }
    void mouseDoubleClickEvent(QMouseEvent*) override
    {
        Reenviar([&] { ventana_->Form_DblClick(); });
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Maps the global position into the saver window's coordinates, so a move on another
        // screen is compared with the same last position as a move on the window itself.
        Reenviar([&] { ventana_->Mover_Raton(ventana_->mapFromGlobal(e->globalPosition())); });
    }

private:
    // Once the saver window has been deleted, the QPointer reads null and the event is dropped.
    template <typename F> void Reenviar(F f)
    {
        if (ventana_)
            f();
    }
    QPointer<frmSSaver> ventana_;
};

// Trace with posiciones = {0, 3, 0, 5} (U = 3). From actual 1 with paso +1, Ajustar(2) = 2, but
// entry 2 is 0, so the search steps to 3, whose entry is 5, and returns 3. From 3 with +1,
// Ajustar(4) wraps to 1, whose entry is 3, and returns 1.
qint16 Tesvo_Vecino(const QList<qint16>& posiciones, qint16 actual, int paso)
{
    const int U = static_cast<int>(posiciones.size()) - 1;
    // A list with no index 1 (size 0 or 1), or one with no positive entry, returns 0 before any
    // search.
    if (U < 1 || std::none_of(posiciones.begin(), posiciones.end(), [](qint16 p) { return p > 0; }))
        return 0;
    // Any value above U goes to 1 and any value below 1 goes to U, so index 0 is never a result.
    auto Ajustar = [U](int n) { return n > U ? 1 : (n < 1 ? U : n); };
    int n = Ajustar(actual + paso);
    while (posiciones[n] <= 0)
        n = Ajustar(n + paso);
    return static_cast<qint16>(n);
}

// Until Form_Load the composition is the in-program one; the load replaces it once the window's
// display is known.
frmSSaver::frmSSaver(QWidget* parent) : QWidget(parent), composicion_(platform::Composicion::EnPrograma(this))
{
    setObjectName(QStringLiteral("frmSSaver"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Its background colour is the system's window colour.
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, paleta.color(QPalette::Base));
    setPalette(paleta);
    setAutoFillBackground(true);
    // The window font starts at the design size; Poner_Fuente_Texto reads its point size as S when
    // it scales the text font.
    setFont(Fuente(QStringLiteral("Comic Sans MS"), dLetraVentana, false));

    const QString comic = QStringLiteral("Comic Sans MS");
    const QFont titulo = Fuente(comic, dLetraTitulo, true, true);
    const QFont rotulo = Fuente(comic, dLetraRotulo, true);
    // The two bar-end pictures are shared by the top and the bottom bar.
    const QImage izquierda(kBarraTanqueIzq), derecha(kBarraTanqueDer);

    // Created in the order in which they are drawn, bottom first.
    imgFoto1 = new Imagen(QStringLiteral("imgFoto1"), this, dFoto1);
    // Both photo boxes start hidden; Form_Load puts the stock photo into imgFoto1 and shows it.
    imgFoto1->hide();
    imgFoto2 = new Imagen(QStringLiteral("imgFoto2"), this, dFoto2);
    imgFoto2->hide();
    imgBarratanque1izq = new Imagen(QStringLiteral("imgBarratanque1izq"), this, dBarra1Izq);
    imgBarratanque1izq->PonerPicture(izquierda);
    imgBarraTanque1der = new Imagen(QStringLiteral("imgBarraTanque1der"), this, dBarra1Der);
    imgBarraTanque1der->PonerPicture(derecha);
    lnBarraTanque1centro =
        new Linea(QStringLiteral("lnBarraTanque1centro"), this, dLinea1X1, dLinea1Y, dLinea1X2, dLinea1Y);
    // The design thickness; Disponer_Elementos replaces it with the scaled one.
    lnBarraTanque1centro->BorderWidth = static_cast<int>(dGrosorLinea);
    imgBarraTanque2izq = new Imagen(QStringLiteral("imgBarraTanque2izq"), this, dBarra2Izq);
    imgBarraTanque2izq->PonerPicture(izquierda);
    imgBarraTanque2der = new Imagen(QStringLiteral("imgBarraTanque2der"), this, dBarra2Der);
    imgBarraTanque2der->PonerPicture(derecha);
    lnBarraTanque2centro =
        new Linea(QStringLiteral("lnBarraTanque2centro"), this, dLinea2X1, dLinea2Y, dLinea2X2, dLinea2Y);
    lnBarraTanque2centro->BorderWidth = static_cast<int>(dGrosorLinea);
    imgLogoKVT = new Imagen(QStringLiteral("imgLogoKVT"), this, dLogoKVT);
    lblTitulo = new Etiqueta(QStringLiteral("lblTitulo"), this, dTitulo, titulo,
                             QStringLiteral("Cargando Tesvos ..."), Qt::AlignHCenter);
    lblTesvos = new Etiqueta(QStringLiteral("lblTesvos"), this, dTesvos, titulo, QStringLiteral("Abisora"),
                             Qt::AlignHCenter);
    lblFulvoQue = new Etiqueta(QStringLiteral("lblFulvoQue"), this, dFulvoQue, rotulo,
                               QStringLiteral("por Fulvo Quenardi"));
    lblKVT1 = new Etiqueta(QStringLiteral("lblKVT1"), this, dKVT1, rotulo, QStringLiteral("Kavetra"));
    lblKVT2 = new Etiqueta(QStringLiteral("lblKVT2"), this, dKVT2, rotulo,
                           kSitioWebKVT + QStringLiteral(" - Tel. ") + kTelefonoKVT);
    lblNroTesvo = new Etiqueta(QStringLiteral("lblNroTesvo"), this, dNroTesvo,
                               Fuente(QStringLiteral("Courier New"), dLetraNumero, true),
                               QStringLiteral("Tesvo Nro.: 999"));
    lblNotaAlPie = new Etiqueta(QStringLiteral("lblNotaAlPie"), this, dNotaAlPie, rotulo, kNotaAlPieDiseño);
    // Tag holds the footnote text apart from the caption; the credits key changes only the
    // caption.
    lblNotaAlPie->Tag = kNotaAlPieDiseño;
    Label1 = new Etiqueta(QStringLiteral("Label1"), this, dLabel1, Fuente(comic, dLetraVentana, false),
                          QStringLiteral("Por Favor Aguarde un instante"));
    Label1->hide();

    // Holds the fixed background; Preparar_Fondo puts the bubbles from Image1 into it for kinds 0,
    // 1 and 5.
    Picture1 = new ContenedorImagen(QStringLiteral("Picture1"), this, 2);
    Picture1->PonerPicture(QImage(kFondoFijo));
    Picture2 = new ContenedorImagen(QStringLiteral("Picture2"), this, 0);
    // Image1 is never shown; it only carries the bubbles picture that Preparar_Fondo copies into
    // Picture1.
    Image1 = new Imagen(QStringLiteral("Image1"), this, {0, 0, 0, 0}, false);
    Image1->PonerPicture(QImage(kFondoBurbujas));
    Image1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(20001);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1);
    Timer2->setSingleShot(true); // it starts the show and then disables itself
    ssTimer = new QTimer(this);
    ssTimer->setObjectName(QStringLiteral("ssTimer"));
    // A precise timer keeps the 10 ms motion steps from being shifted the way Qt may shift coarse
    // timers.
    ssTimer->setInterval(10);
    ssTimer->setTimerType(Qt::PreciseTimer);
    // Enabled at design: it fires as soon as the program waits for events after the load.
    Timer2->start();
}

// The curtains have no parent, so the window deletes those still alive. A curtain already closed
// has deleted itself, so its QPointer is null, and deleting null does nothing.
frmSSaver::~frmSSaver()
{
    for (const QPointer<QWidget>& cortina : cortinas_)
        delete cortina.data();
}

// Modo 1 with no host window is the only case in which input closes the window.
bool frmSSaver::Entrada_Termina() const
{
    return Modo == 1 && VentanaAnfitriona == 0;
}

void frmSSaver::Form_Load()
{
    // The window is in place (full screen, or inside the preview window): its display is known now.
    composicion_ = platform::Composicion::Crear(this);
    // The settings must be loaded before Preparar_Fondo and Poner_Fuente_Texto, which read
    // Opciones.
    Cargar_Opciones();
    Poner_Opciones_De_Linea();

    // The motto goes on its own line, after a CR LF, in double quotes.
    lblNotaAlPie->Tag = kNotaAlPieDiseño + QStringLiteral("\r\n\"") + kLema + QStringLiteral("\"");
    lblNotaAlPie->PonerCaption(lblNotaAlPie->Tag);

    // Twips per pixel of the display, used by the layout to turn twips into pixels and by
    // Mover_Raton to turn pixels into twips.
    tx_ = platform::TwipsPorPixelX();
    ty_ = platform::TwipsPorPixelY();
    // Wr and Hr are the screen rectangle's width and height (Right − Left and Bottom − Top),
    // passed through Acotar<qint16>.
    const double Wr = Acotar<qint16>(RectPantalla.Right - RectPantalla.Left);
    const double Hr = Acotar<qint16>(RectPantalla.Bottom - RectPantalla.Top);
    // fx = Wr / 1024 and fy = Hr / 768; products are taken before the division so that a value
    // that is whole in exact arithmetic is whole here too before it is rounded down.
    auto fx = [Wr](double d) { return Wr * d / 1024.0; };
    auto fy = [Hr](double d) { return Hr * d / 768.0; };

    // At 1024 x 768 from 0,0 the area is Top 120, Left 360, Right 964, Bottom 708. At 1280 x 1024
    // it is Top ⌊1024·120/768⌋ = 160, Left ⌊1280·360/1024⌋ = 450, Right 1280 − 75 = 1205 and
    // Bottom 1024 − 80 = 944. Right alone does not go through A.
    AreaTexto.Top = static_cast<qint32>(A(RedondearAbajo(fy(120))));
    AreaTexto.Left = static_cast<qint32>(A(RedondearAbajo(fx(360))));
    AreaTexto.Right = static_cast<qint32>(Redondear(RectPantalla.Right - fx(60)));
    AreaTexto.Bottom = static_cast<qint32>(A(Redondear(RectPantalla.Bottom - fy(60))));

    // Set before Preparar_Fondo, so the record names the stock picture that the first build uses.
    FondoCargado = QStringLiteral("gotasc.jpg");
    Preparar_Fondo();
    Poner_Fuente_Texto(Wr);
    Disponer_Elementos(Wr, Hr);

    // Runs after Preparar_Fondo has built the buffer, so the snapshot under the text area holds
    // the background.
    if (Tomar_Fondo_Texto)
        Tomar_Fondo_Texto();
    // Instancia loads the hidden picture form on first use; Form_Unload unloads it again.
    imgFoto1->PonerPicture(frmFotos::Instancia()->imgfulvo->Picture());
    imgFoto1->show();
    Label1->show();
}

QPaintEngine* frmSSaver::paintEngine() const
{
    // The window never paints through an engine of its own: its painter draws into the toolkit's buffer
    // of the window, or into the strips that its composition puts on the screen.
    return nullptr;
}

// The bubbles go into Picture1 for kinds 0, 1 and 5 so that the first build has a picture; for
// kind 5 a later Armar_Fondo rebuilds the buffer from the tesvo's own picture.
void frmSSaver::Preparar_Fondo()
{
    const int fondo = Opciones.Fondo;
    if (fondo == 0 || fondo == 1 || fondo == 5)
        Picture1->PonerPicture(Image1->Picture());
    if (Fondo_Con_Imagen(fondo)) {
        // The window paints itself from the buffer and keeps no image of its own.
        setAutoFillBackground(false);
        // With autofill off and WA_OpaquePaintEvent set, Qt neither fills nor erases the window
        // before paintEvent; the buffer copy has to cover every pixel.
        setAttribute(Qt::WA_OpaquePaintEvent);
        Armar_Fondo();
    } else if (Fondo_Vacio(fondo)) {
        setVisible(true);
        // The undrawn buffer starts in the window's own colour, so a snapshot taken from it
        // matches what the window shows.
        Crear_Fondo_Vacio(BufferFondo, RectPantalla, palette().color(QPalette::Window),
                          [this](const QImage& imagen) { return composicion_->Guardar(imagen); });
    }
}

void frmSSaver::Armar_Fondo()
{
    OrigenFondo origen;
    origen.Fondo = Opciones.Fondo;
    origen.Picture1 = Picture1->Picture();
    origen.ExteriorPicture1 = Picture1->Exterior();
    origen.FondoTile = Opciones.FondoTile;
    origen.LimpiarFondo = Opciones.LimpiarFondo;
    origen.BitsPorPixel = platform::BitsPorPixel();
    // The screen is captured only if the build calls this function, which it does for kind 2.
    origen.Pantalla = [] { return platform::CapturarPantalla(); };
    // The reference window: the preview window, the host window given by a screen-saver daemon, or
    // else the whole screen.
    const quintptr referencia = VentanaPreview ? VentanaPreview : VentanaAnfitriona;
    // Captures the handle by value, so the function does not read the window's fields when it
    // runs.
    origen.LimpiarReferencia = [referencia](int W, int H) { platform::PintarNegro(referencia, W, H); };
    origen.ColorInicial = palette().color(QPalette::Base);
    // The device pixel ratio lets the buffer be drawn at the screen's own resolution.
    origen.Escala = devicePixelRatioF();
    origen.Guardar = [this](const QImage& imagen) { return composicion_->Guardar(imagen); };
    origen.Mosaico = [this](const QSize& tamano, const QImage& tesela) {
        return composicion_->Mosaico(tamano, tesela);
    };
    // The buffer being replaced goes before the new one is made.
    composicion_->PonerFondoVentana(nullptr);
    ::Armar_Fondo(BufferFondo, RectPantalla, origen);
    // The window is painted from the buffer, 1:1 from its top-left corner.
    composicion_->PonerFondoVentana(BufferFondo.Imagen);
}

// At Wr = 1024, SizeLetra 10 and S = 14.25: 1024·10·14.25/10240 = 14.25, which gives 14 points. At
// Wr = 1280 and SizeLetra 12: 218880/10240 = 21.375, which gives 21. The family, bold and italic
// come from the settings; underline and strike-out are always cleared.
void frmSSaver::Poner_Fuente_Texto(double Wr)
{
    QFont fuente = font();
    const double S = fuente.pointSizeF();
    fuente.setBold(Opciones.FontBold);
    fuente.setItalic(Opciones.FontItalic);
    fuente.setFamily(Opciones.FontName);
    fuente.setUnderline(false);
    fuente.setStrikeOut(false);
    // fx x (SizeLetra / 10) x S, rounded down, at least 1.
    fuente.setPointSizeF(A(RedondearAbajo(Wr * Opciones.SizeLetra * S / (1024.0 * 10.0))));
    setFont(fuente);
}

// Scales each design value by Wr/1024 or Hr/768 and keeps it in twips; the Ubicar calls at the end
// place each element from those twips. Several positions depend on others, so the order of steps
// matters. Example: the photo width at Wr 1280 is ⌊1280·4965/1024⌋ = ⌊6206.25⌋ = 6206.
void frmSSaver::Disponer_Elementos(double Wr, double Hr)
{
    auto fx = [Wr](double d) { return Wr * d / 1024.0; };
    auto fy = [Hr](double d) { return Hr * d / 768.0; };
    auto X = [&](double d) { return A(RedondearAbajo(fx(d))); }; // A(⌊fx × d⌋)
    auto Y = [&](double d) { return A(RedondearAbajo(fy(d))); }; // A(⌊fy × d⌋)
    auto R = [](double v) { return A(Redondear(v)); };           // A(⟨v⟩)
    // The window's size in twips, counting one pixel more: (1024 + 1)·15 = 15375.
    const double anchoTotal = (Wr + 1) * tx_;
    const double altoTotal = (Hr + 1) * ty_;
    // Font sizes go through X as well: the label size 10.25 gives 10 at 1024 and ⌊12.8125⌋ = 12 at
    // 1280.
    const double letraRotulo = X(dLetraRotulo - 1);

    // 1, 2: the photo boxes.
    AnchoFoto1 = Acotar<qint16>(X(dFoto1.Width));
    AltoFoto1 = Acotar<qint16>(Y(dFoto1.Height));
    *static_cast<Medidas*>(imgFoto1) = {X(dFoto1.Left), Y(dFoto1.Top), double(AnchoFoto1), double(AltoFoto1)};
    AnchoFoto2 = Acotar<qint16>(X(dFoto2.Width));
    AltoFoto2 = Acotar<qint16>(Y(dFoto2.Height));
    *static_cast<Medidas*>(imgFoto2) = {X(dFoto2.Left), Y(dFoto2.Top), double(AnchoFoto2), double(AltoFoto2)};

    // 3 to 5: the top bar; the right end mirrors the left end's margin.
    Imagen* izq1 = imgBarratanque1izq;
    Imagen* der1 = imgBarraTanque1der;
    *static_cast<Medidas*>(izq1) = {X(dBarra1Izq.Left), Y(dBarra1Izq.Top), X(dBarra1Izq.Width),
                                    Y(dBarra1Izq.Height)};
    der1->Width = X(dBarra1Der.Width);
    // At 1024: 15375 − 120 − 705 = 14550, so the right end stops 120 twips from the window's right
    // edge, the same margin as the left end.
    der1->Left = R(anchoTotal - izq1->Left - der1->Width);
    der1->Height = Y(dBarra1Der.Height);
    der1->Top = Y(dBarra1Der.Top);
    Linea* ln1 = lnBarraTanque1centro;
    // The line starts 1 twip inside the left end and ends 5 twips inside the right end, so it
    // meets both pictures: 374 to 14555 at 1024.
    ln1->X1 = R(izq1->Width + izq1->Left - 1);
    ln1->X2 = R(der1->Left + 5);
    ln1->Y1 = ln1->Y2 = Y(dLinea1Y);
    // Y(2) is 2 at a height of 768 and ⌊2.67⌋ = 2 at 1024.
    ln1->BorderWidth = static_cast<int>(Y(dGrosorLinea));

    // 6 to 8: the bottom bar, its top twice its height above the bottom edge.
    Imagen* izq2 = imgBarraTanque2izq;
    Imagen* der2 = imgBarraTanque2der;
    izq2->Left = X(dBarra2Izq.Left);
    izq2->Width = X(dBarra2Izq.Width);
    izq2->Height = Y(dBarra2Izq.Height);
    // At a height of 768: 769·15 − 2·660 = 11535 − 1320 = 10215.
    izq2->Top = R(altoTotal - 2 * izq2->Height);
    der2->Width = X(dBarra2Der.Width);
    der2->Left = R(anchoTotal - izq2->Left - der2->Width);
    der2->Height = Y(dBarra2Der.Height);
    der2->Top = izq2->Top;
    Linea* ln2 = lnBarraTanque2centro;
    ln2->X1 = R(izq2->Width + izq2->Left - 1);
    ln2->X2 = R(der2->Left + 5);
    // Keeps the bottom line as far from its bar as the top line is from its own: 735 + 10215 − 120
    // = 10830 at 768.
    ln2->Y1 = ln2->Y2 = R(ln1->Y1 + izq2->Top - izq1->Top);
    ln2->BorderWidth = ln1->BorderWidth;

    // 9: the title, as wide as the text area.
    lblTitulo->Width = R((AreaTexto.Right - AreaTexto.Left + 1) * tx_);
    lblTitulo->Left = X(dTitulo.Left);
    lblTitulo->Height = Y(dTitulo.Height);
    lblTitulo->Top = Y(dTitulo.Top);
    lblTitulo->PonerFuente(ConTamaño(
        lblTitulo->font(), A(RedondearAbajo(Wr * (dLetraTitulo - 1) * Opciones.SizeLetra / 10240.0))));

    // 10, 11: the product name and the byline.
    for (auto [etiqueta, d] : {std::pair{lblTesvos, dTesvos}, std::pair{lblFulvoQue, dFulvoQue}}) {
        *static_cast<Medidas*>(etiqueta) = {X(d.Left), Y(d.Top), X(d.Width), Y(d.Height)};
        // The product name takes the title's design size; the byline takes the label size.
        const double diseño = etiqueta == lblTesvos ? dLetraTitulo : dLetraRotulo;
        etiqueta->PonerFuente(ConTamaño(etiqueta->font(), X(diseño - 1)));
    }

    // 12, 13: the organisation's address left of the top bar's right end, its name centred over it.
    lblKVT2->Width = X(dKVT2.Width);
    // The address ends fx(120) twips left of the top bar's right end; the name below is centred on
    // the address's middle.
    lblKVT2->Left = R(der1->Left - lblKVT2->Width - fx(120));
    lblKVT2->Height = Y(dKVT2.Height);
    lblKVT2->Top = Y(dKVT2.Top);
    lblKVT2->PonerFuente(ConTamaño(lblKVT2->font(), letraRotulo));
    lblKVT1->Width = X(dKVT1.Width);
    lblKVT1->Left = R(lblKVT2->Width / 2 + lblKVT2->Left - lblKVT1->Width / 2);
    lblKVT1->Height = Y(dKVT1.Height);
    lblKVT1->Top = Y(dKVT1.Top);
    lblKVT1->PonerFuente(ConTamaño(lblKVT1->font(), letraRotulo));

    // 14: the logo left of the address; its top may stay 0.
    imgLogoKVT->PonerPicture(frmFotos::Instancia()->imgLogoKVT->Picture());
    imgLogoKVT->Width = X(dLogoKVT.Width);
    imgLogoKVT->Left = R(lblKVT2->Left - imgLogoKVT->Width - fx(120));
    imgLogoKVT->Height = Y(dLogoKVT.Height);
    imgLogoKVT->Top = RedondearAbajo(fy(dLogoKVT.Top));

    // 15 to 17: the number line at the right of the bottom edge, the footnote left of it.
    lblNroTesvo->Width = X(dNroTesvo.Width);
    // At 1024: 15375 − 2655 + 60 = 12780.
    lblNroTesvo->Left = R(anchoTotal - lblNroTesvo->Width + fx(60));
    lblNotaAlPie->Left = X(dNotaAlPie.Left);
    // The footnote runs up to fx(60) before the number label; this width is not rounded.
    lblNotaAlPie->Width = lblNroTesvo->Left - lblNotaAlPie->Left - fx(60);
    // The footnote starts fy(60) below the bottom bar's right end: 10215 + 630 + 60 = 10905 at
    // 768, which gives a height of 11520 − 10905 − 60 = 555. The number label shares its top and
    // takes half its height.
    lblNotaAlPie->Top = der2->Height + der2->Top + fy(60);
    lblNotaAlPie->Height = R(Hr * ty_ - lblNotaAlPie->Top - fy(60));
    lblNotaAlPie->PonerFuente(ConTamaño(lblNotaAlPie->font(), letraRotulo));
    lblNroTesvo->Top = lblNotaAlPie->Top;
    lblNroTesvo->Height = R(lblNotaAlPie->Height / 2);
    lblNroTesvo->PonerFuente(ConTamaño(lblNroTesvo->font(), X(dLetraNumero - 1)));

    // Placement runs only after every measure is final, since several of them were derived from
    // others above.
    for (Etiqueta* e :
         {lblTitulo, lblTesvos, lblFulvoQue, lblKVT1, lblKVT2, lblNroTesvo, lblNotaAlPie, Label1})
        e->Ubicar(tx_, ty_);
    for (Imagen* i : {imgFoto1, imgFoto2, izq1, der1, izq2, der2, imgLogoKVT})
        i->Ubicar(tx_, ty_);
    ln1->Ubicar(tx_, ty_);
    ln2->Ubicar(tx_, ty_);
}

// Kinds below 4 and kind 5 paint from the buffer. For the other kinds autofill is still on, so Qt
// paints the window colour and no snapshot is retaken here.
void frmSSaver::Form_Paint(QPainter& pintor)
{
    const int fondo = Opciones.Fondo;
    if (fondo < 4 || fondo == 5) {
        // zonaPintada_ limits the copy to the part of the window being repainted.
        Pintar_Fondo(BufferFondo, pintor, size(), zonaPintada_);
        if (Tomar_Fondo_Texto)
            Tomar_Fondo_Texto();
    }
}

void frmSSaver::paintEvent(QPaintEvent* evento)
{
    QPainter pintor(this);
    // A frame of the moving text covers its whole area: a repaint of that area alone (which is what
    // each motion step asks for) needs the frame and nothing else.
    if (!composicion_->CuadroCubre(evento->rect())) {
        zonaPintada_ = evento->region();
        Form_Paint(pintor);
    }
    // The text frame is painted on every paint, after the background, so it stays on top.
    composicion_->PintarCuadro(pintor, evento->region());
}

// Space stops the text timer while the key is held, and Form_KeyUp restarts it. The Apps key
// replaces the footnote with the credits and repaints the elements so the change shows. Letters,
// digits and the other keys reach the default branch.
void frmSSaver::Form_KeyDown(int& KeyCode)
{
    switch (KeyCode) {
    case vbKeyPageDown:
        if (Paginar)
            Paginar(+1);
        break;
    case vbKeyPageUp:
        if (Paginar)
            Paginar(-1);
        break;
    case vbKeySpace:
        ssTimer->stop();
        break;
    case vbKeyApps:
        lblNotaAlPie->PonerCaption(kCreditos);
        Redibujar_Elementos();
        break;
    default:
        if (Entrada_Termina())
            Descargar();
    }
}

void frmSSaver::Form_KeyUp(int& KeyCode)
{
    if (KeyCode == vbKeySpace)
        Habilitar(ssTimer);
    // The handled keys come back as 0 through the reference.
    if (KeyCode == vbKeySpace || KeyCode == vbKeyPageUp || KeyCode == vbKeyPageDown || KeyCode == vbKeyApps)
        KeyCode = 0;
}

void frmSSaver::Form_KeyPress(int& KeyAscii)
{
    if (!Entrada_Termina())
        return;
    // Closes on any character except a Space pressed while the text timer is stopped, which is the
    // case right after Form_KeyDown has paused it for that Space.
    if (!(KeyAscii == vbKeySpace && !ssTimer->isActive()))
        Descargar();
}

void frmSSaver::Form_Click()
{
    if (Entrada_Termina())
        Descargar();
}

void frmSSaver::Form_DblClick()
{
    if (Entrada_Termina())
        Descargar();
}

void frmSSaver::Form_MouseDown()
{
    if (Entrada_Termina())
        Descargar();
}

// The first movement only records the position. After that, a move of 5 twips or more on either
// axis closes the window: at 15 twips per pixel, one pixel gives 15. While the stored position is
// exactly (0, 0), every move is only recorded.
void frmSSaver::Form_MouseMove(double x, double y)
{
    if (!Entrada_Termina())
        return;
    // Kept in 32 bits: twips of a wide screen pass the 16-bit range.
    const double dx = std::abs(UltimoX - x), dy = std::abs(UltimoY - y);
    if ((dx >= 5 || dy >= 5) && !(UltimoX == 0 && UltimoY == 0)) {
        Descargar();
        return;
    }
    UltimoX = Acotar<qint32>(x);
    UltimoY = Acotar<qint32>(y);
}

bool frmSSaver::Form_QueryUnload()
{
    // A request to close from outside is always granted.
    return true;
}

// Curtains close here and so delete themselves. The sound is stopped only when sounds are enabled
// and Modo is not 4. The settings are written at user scope last.
void frmSSaver::Form_Unload()
{
    frmFotos::Descargar();
    Liberar_Fondo(BufferFondo);
    composicion_->PonerFondoVentana(nullptr);
    for (const QPointer<QWidget>& cortina : cortinas_)
        if (cortina)
            cortina->close();
    cortinas_.clear();
    // Shows the pointer again (show mode) and gives it back its normal shape.
    platform::RestaurarPuntero();
    if (Opciones.HabilitarSonidos && Modo != 4 && Detener_Sonido)
        Detener_Sonido();
    Quitar_Opciones_De_Linea();
    Grabar_Opciones(Ambito::Usuario);
}

// The query, the unload and the rest of the close sequence run in closeEvent.
void frmSSaver::Descargar()
{
    close();
}

void frmSSaver::closeEvent(QCloseEvent* evento)
{
    // A second close, after the unload has run, is accepted at once without repeating it.
    if (descargada_) {
        evento->accept();
        return;
    }
    if (!Form_QueryUnload()) {
        evento->ignore();
        return;
    }
    // Set before the unload, so any close request or key event arriving during or after it does
    // nothing more.
    descargada_ = true;
    // All three timers stop first, so no tick runs against a window that is being unloaded.
    for (QTimer* timer : {Timer1, Timer2, ssTimer})
        timer->stop();
    // The show leaves the screen at once; stopping the sound and writing the settings follow unseen.
    for (const QPointer<QWidget>& cortina : cortinas_)
        if (cortina)
            cortina->hide();
    platform::QuitarDePantalla(this);
    Form_Unload();
    evento->accept();
}

void frmSSaver::Tecla_Pulsada(QKeyEvent* evento)
{
    // KeyDown runs first, then KeyPress with the first character's Unicode value. Keys that
    // produce no text, such as Page Up, get no KeyPress. If KeyDown has closed the window, as a
    // letter does in show mode, KeyPress is skipped.
    int codigo = Codigo_Virtual(evento);
    Form_KeyDown(codigo);
    if (descargada_ || evento->text().isEmpty())
        return;
    int ascii = evento->text().at(0).unicode();
    Form_KeyPress(ascii);
}

void frmSSaver::Tecla_Soltada(QKeyEvent* evento)
{
    // A held key repeats its press only: the release comes once, when the key is let go.
    if (evento->isAutoRepeat())
        return;
    int codigo = Codigo_Virtual(evento);
    Form_KeyUp(codigo);
}

void frmSSaver::Mover_Raton(const QPointF& enPixeles)
{
    // Pixels to twips: (10, 20) gives (150, 300) at 15 twips per pixel.
    Form_MouseMove(enPixeles.x() * tx_, enPixeles.y() * ty_);
}

void frmSSaver::keyPressEvent(QKeyEvent* evento)
{
    Tecla_Pulsada(evento);
}

void frmSSaver::keyReleaseEvent(QKeyEvent* evento)
{
    Tecla_Soltada(evento);
}

void frmSSaver::mousePressEvent(QMouseEvent*)
{
    Form_MouseDown();
}

void frmSSaver::mouseReleaseEvent(QMouseEvent*)
{
    Form_Click();
}

void frmSSaver::mouseDoubleClickEvent(QMouseEvent*)
{
    Form_DblClick();
}

void frmSSaver::mouseMoveEvent(QMouseEvent* evento)
{
    Mover_Raton(evento->position());
}

// Image1 is listed although it stays hidden; Redibujar_Elementos skips hidden elements. Picture1
// and Picture2 are not listed.
QList<QWidget*> frmSSaver::Elementos() const
{
    return {imgFoto1,
            imgFoto2,
            imgBarratanque1izq,
            imgBarraTanque1der,
            lnBarraTanque1centro,
            imgBarraTanque2izq,
            imgBarraTanque2der,
            lnBarraTanque2centro,
            imgLogoKVT,
            lblTitulo,
            lblTesvos,
            lblFulvoQue,
            lblKVT1,
            lblKVT2,
            lblNroTesvo,
            lblNotaAlPie,
            Label1,
            Image1};
}

void frmSSaver::Redibujar_Elementos(const QStringList& excepto)
{
    // Names are compared in lower case, so "lbltitulo" skips lblTitulo. update() only schedules a
    // repaint.
    for (QWidget* elemento : Elementos())
        if (elemento->isVisible() && !excepto.contains(elemento->objectName().toLower()))
            elemento->update();
}

void frmSSaver::Cubrir_Otras_Pantallas()
{
    const QScreen* principal = QGuiApplication::primaryScreen();
    for (QScreen* pantalla : QGuiApplication::screens()) {
        if (pantalla == principal)
            continue;
        // Each curtain goes into cortinas_, so the unload closes it and the destructor deletes it
        // if it is still alive.
        auto* cortina = new Cortina(this, pantalla);
        cortinas_.append(cortina);
        cortina->showFullScreen();
    }
}

#include "saver/frmSsetup.h"

#include "platform/espera.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/windowing.h"
#include "saver/ListaTesvos.h"
#include "saver/frmFotos.h"
#include "saver/vSSaver.h"
#include "shared/AcercaDe.h"
#include "shared/Aplicacion.h"
#include "shared/EsperaInactividad.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"
#include "shared/PaginaTesvo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

struct EntradaLista
{
    const char* texto;
    qint16 numero;
};

const EntradaLista kTamanos[] = {{"Diminuta", 5}, {"Muy Pequeña", 8}, {"Pequeña", 10},    {"Normal", 12},
                                 {"Mediana", 14}, {"Grande", 16},     {"Muy Grande", 18}, {"Gigante", 20}};
const EntradaLista kVelocidades[] = {{"Muy lenta", 1}, {"Lenta", 5},       {"Normal", 10},
                                     {"Rápida", 15},   {"Muy Rápida", 20}, {"Super Rápida", 25}};
const EntradaLista kFondos[] = {
    {"Fondo de Burbujas", 1}, {"Transparente", 2}, {"Fondo Fijo", 3}, {"Fondo del Tesvo", 5}};

const QColor kAzulClaro(192, 192, 255);
// The desktop colour of the classic Windows scheme, for the progress bar's fill.
const QColor kColorEscritorio(58, 110, 165);

const QString kSinConsulta =
    QStringLiteral(" (Ante cualquier duda consulte al administrador de red de su empresa)");

double TwipsX()
{
    return platform::TwipsPorPixelX();
}
double TwipsY()
{
    return platform::TwipsPorPixelY();
}

int PixelesX(double twips)
{
    return static_cast<int>(Redondear(twips / TwipsX()));
}
int PixelesY(double twips)
{
    return static_cast<int>(Redondear(twips / TwipsY()));
}

void Ubicar(QWidget* control, double left, double top, double width, double height)
{
    control->setGeometry(PixelesX(left), PixelesY(top), PixelesX(width), PixelesY(height));
}

// Like a list that was never clicked: no entry is selected until the settings choose one.
template <std::size_t N> void Llenar(QComboBox* lista, const EntradaLista (&entradas)[N])
{
    for (const EntradaLista& e : entradas)
        lista->addItem(QString::fromUtf8(e.texto), e.numero);
    lista->setCurrentIndex(-1);
}

qint16 Numero_Seleccionado(const QComboBox* lista)
{
    return static_cast<qint16>(lista->currentData().toInt());
}

// The speed entry for a stored speed; a speed the list does not offer shows "Normal".
int Indice_Velocidad(int velocidad)
{
    switch (velocidad) {
    case 1:
        return 0;
    case 5:
        return 1;
    case 15:
        return 3;
    case 20:
        return 4;
    case 25:
        return 5;
    default:
        return 2;
    }
}

// The size entry for a stored size: the one of the same number, else the nearest (the smaller of two
// equally near), so that the list always has a selection to store.
int Indice_Tamano(int tamano)
{
    int mejor = 0;
    for (int i = 1; i < static_cast<int>(std::size(kTamanos)); ++i)
        if (std::abs(kTamanos[i].numero - tamano) < std::abs(kTamanos[mejor].numero - tamano))
            mejor = i;
    return mejor;
}

// The background entry for a stored background: 0 and 1 bubbles, 2 transparent, 3 fixed, 4 and 5 the
// tesvo's own; a number above 5 is not a background the show knows, and shows bubbles.
int Indice_Fondo(int fondo)
{
    if (fondo == 5)
        return 3;
    if (fondo > 5 || fondo == 0)
        return 0;
    return fondo - 1;
}

// An option index the group does not have selects the first option.
int Indice_Opcion(int indice, int cantidad)
{
    return indice >= 0 && indice < cantidad ? indice : 0;
}

// The two stock pictures of the picture form: the organisation's logo and the page author's picture.
QImage Logo()
{
    return frmFotos::Instancia()->imgLogoKVT->Picture();
}
QImage FotoAutor()
{
    return frmFotos::Instancia()->imgfulvo->Picture();
}

// A button whose caption wraps within its face, as a graphical button's does.
class BotonGrafico : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter pintor(this);
        QStyleOptionButton opcion;
        initStyleOption(&opcion);
        opcion.text.clear();
        pintor.drawControl(QStyle::CE_PushButton, opcion);
        pintor.drawItemText(rect().adjusted(2, 2, -2, -2),
                            Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, palette(), isEnabled(),
                            text(), QPalette::ButtonText);
    }
};

// A frame as the dialog is designed with: an etched border whose caption sits on its top line, and
// the controls placed inside it relative to its own top-left corner.
class Marco : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter pintor(this);
        const QFontMetrics medidas(font());
        const QRect borde = rect().adjusted(0, medidas.height() / 2, -2, -2);
        pintor.setPen(palette().color(QPalette::Mid));
        pintor.drawRect(borde);
        pintor.setPen(palette().color(QPalette::Light));
        pintor.drawRect(borde.translated(1, 1));
        if (title().isEmpty())
            return;
        const QRect caption(8, 0, medidas.horizontalAdvance(title()) + 2, medidas.height());
        pintor.fillRect(caption, palette().window());
        pintor.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        pintor.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, title());
    }
};

} // namespace

Figura::Figura(const QString& nombre, QWidget* padre, const QColor& relleno)
    : QWidget(padre), relleno_(relleno)
{
    setObjectName(nombre);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Figura::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    if (relleno_.isValid())
        pintor.fillRect(rect(), relleno_);
    pintor.setPen(Qt::black);
    pintor.drawRect(rect().adjusted(0, 0, -1, -1));
}

frmSsetup::frmSsetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSsetup"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A fixed dialog without minimise and maximise buttons, as the platform shows a settings dialog.
    setWindowFlags(platform::BanderasDialogo());
    // A tool window would not end the program when it closes; this one is the program's only window.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowTitle(QStringLiteral("Abisora Screen Saver - Opciones"));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);
    setAutoFillBackground(true);
    QFont fuente(Familia_De_Diseno(QStringLiteral("MS Sans Serif")), 8);
    // The look-alike face runs about 5 % wider than the face the window is designed with; narrowed, the
    // captions fit their boxes as designed.
    fuente.setStretch(95);
    setFont(fuente);
    setFixedSize(PixelesX(7305), PixelesY(6570));
    setWindowIcon(frmFotos::Instancia()->windowIcon());
    Crear_Controles();
    Conectar_Controles();
    // Key events reach the window before its controls.
    qApp->installEventFilter(this);
}

frmSsetup::~frmSsetup()
{
    qApp->removeEventFilter(this);
}

namespace {

template <typename T>
T* Crear(QList<QWidget*>& controles, QWidget* padre, const QString& nombre, double left, double top,
         double width, double height)
{
    auto* control = new T(padre);
    control->setObjectName(nombre);
    Ubicar(control, left, top, width, height);
    controles.append(control);
    return control;
}

QLabel* Crear_Etiqueta(QList<QWidget*>& controles, QWidget* padre, const QString& nombre,
                       const QString& texto, double left, double top, double width, double height,
                       Qt::Alignment alineacion = Qt::AlignLeft | Qt::AlignTop)
{
    auto* etiqueta = Crear<QLabel>(controles, padre, nombre, left, top, width, height);
    etiqueta->setTextFormat(Qt::PlainText);
    etiqueta->setWordWrap(true);
    etiqueta->setAlignment(alineacion);
    etiqueta->setText(texto);
    return etiqueta;
}

QGroupBox* Crear_Marco(QList<QWidget*>& controles, QWidget* padre, const QString& nombre,
                       const QString& titulo, double left, double top, double width, double height)
{
    auto* marco = Crear<Marco>(controles, padre, nombre, left, top, width, height);
    marco->setTitle(titulo);
    return marco;
}

// Check boxes and options paint their own white background, so that one placed over a frame's border
// hides the line behind its caption.
template <typename T>
T* Crear_Boton(QList<QWidget*>& controles, QWidget* padre, const QString& nombre, const QString& texto,
               double left, double top, double width, double height, const QString& ayuda = QString())
{
    auto* boton = Crear<T>(controles, padre, nombre, left, top, width, height);
    boton->setText(texto);
    boton->setBackgroundRole(QPalette::Window);
    boton->setAutoFillBackground(true);
    boton->setToolTip(ayuda);
    return boton;
}

// How many pixels a check box's or option's caption lacks in the box the style draws it in.
int Falta_Para_El_Texto(QAbstractButton* boton)
{
    QStyleOptionButton opcion;
    opcion.initFrom(boton);
    opcion.text = boton->text();
    const bool esOpcion = qobject_cast<QRadioButton*>(boton) != nullptr;
    const QRect caja = boton->style()->subElementRect(
        esOpcion ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opcion, boton);
    return boton->fontMetrics().size(Qt::TextShowMnemonic, boton->text()).width() - caja.width();
}

// A check box or option whose caption is wider than its designed box, as text measured on a scaled
// screen may be, grows to the right as far as its container and the next control on its row allow.
void Dar_Lugar_Al_Texto(const QList<QWidget*>& controles)
{
    for (QWidget* control : controles) {
        auto* boton = qobject_cast<QAbstractButton*>(control);
        if (!boton || (!qobject_cast<QCheckBox*>(boton) && !qobject_cast<QRadioButton*>(boton)))
            continue;
        const int falta = Falta_Para_El_Texto(boton);
        QWidget* padre = boton->parentWidget();
        if (falta <= 0 || !padre)
            continue;
        const QRect caja = boton->geometry();
        int derecha = padre->contentsRect().right();
        for (QWidget* vecino : controles) {
            const QRect otra = vecino->geometry();
            if (vecino != boton && vecino->parentWidget() == padre && otra.left() > caja.right() &&
                otra.top() <= caja.bottom() && otra.bottom() >= caja.top())
                derecha = std::min(derecha, otra.left() - 1);
        }
        boton->resize(std::clamp(caja.width() + falta, caja.width(), derecha - caja.left() + 1),
                      caja.height());
    }
}

QFont Fuente_Negrita(double puntos)
{
    QFont fuente(Familia_De_Diseno(QStringLiteral("MS Sans Serif")));
    fuente.setPointSizeF(puntos);
    fuente.setBold(true);
    fuente.setStretch(95);
    return fuente;
}

} // namespace

void frmSsetup::Crear_Controles()
{
    auto& c = controles_;
    Label1 = Crear_Etiqueta(c, this, QStringLiteral("Label1"), QStringLiteral("Tesvos:"), 120, 120, 855, 255);
    cmbTesvos = Crear<QComboBox>(c, this, QStringLiteral("cmbTesvos"), 1080, 120, 6135, 315);
    cmbTesvos->setToolTip(QStringLiteral(
        "Si desea ver uno en particular seleccionelo, de lo contrario seleccione \"Todos los Tesvos\""));
    cmbTesvos->hide();
    Shape1 = new Figura(QStringLiteral("Shape1"), this);
    Ubicar(Shape1, 75, 960, 975, 1215);
    c.append(Shape1);
    Label5 = Crear_Etiqueta(c, this, QStringLiteral("Label5"), QStringLiteral("Hay"), 240, 1080, 615, 255,
                            Qt::AlignHCenter | Qt::AlignTop);
    Label4 = Crear_Etiqueta(c, this, QStringLiteral("Label4"), QString(), 240, 1320, 615, 255,
                            Qt::AlignHCenter | Qt::AlignTop);
    Label4->setFont(Fuente_Negrita(9.75));
    Label6 = Crear_Etiqueta(c, this, QStringLiteral("Label6"), QStringLiteral("Tesvos en Archivo"), 120, 1560,
                            855, 375, Qt::AlignHCenter | Qt::AlignTop);
    Image1 = new Imagen(QStringLiteral("Image1"), this, {1080, 480, 2415, 2175});
    Image1->Ubicar(TwipsX(), TwipsY());
    // The preview answers the mouse: its tooltip and the double click that opens the page.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    c.append(Image1);
    Image1->setToolTip(QStringLiteral("Haga Doble Click para ver este Tesvo"));
    // Not stretched: it takes the logo's own size.
    Image2 = new Imagen(QStringLiteral("Image2"), this, {1200, 480, 4215, 4200}, false);
    Image2->Ubicar(TwipsX(), TwipsY());
    c.append(Image2);
    Image2->hide();
    lblNOHAY = Crear_Etiqueta(c, this, QStringLiteral("lblNOHAY"), QString(), 1200, 240, 5895, 2415,
                              Qt::AlignHCenter | Qt::AlignTop);
    lblNOHAY->setFont(Fuente_Negrita(13.5));
    lblNOHAY->hide();

    Frame1 = Crear_Marco(c, this, QStringLiteral("Frame1"), QStringLiteral("Tesvos por Activacion "), 3600,
                         480, 3615, 975);
    optRotacion[0] = Crear_Boton<QRadioButton>(
        c, Frame1, QStringLiteral("optRotacion(0)"),
        QStringLiteral("Varios (cambiar al terminar de Mostrar)"), 120, 240, 3015, 375,
        QStringLiteral("Al terminar de mostrarse un tesvo se mostrará uno distinto"));
    optRotacion[1] = Crear_Boton<QRadioButton>(
        c, Frame1, QStringLiteral("optRotacion(1)"), QStringLiteral("Uno Solo (siempre el mismo)"), 120, 600,
        2535, 255,
        QStringLiteral("Se mostrará el mismo Tesvo repetidamente hasta que el Salva pantallas se desactive"));
    optRotacion[0]->setChecked(true);

    Frame2 =
        Crear_Marco(c, this, QStringLiteral("Frame2"), QStringLiteral("Rotación "), 3600, 1560, 3615, 1095);
    optOrdenRotacion[0] = Crear_Boton<QRadioButton>(
        c, Frame2, QStringLiteral("optOrdenRotacion(0)"), QStringLiteral("Aleatoria"), 120, 240, 2655, 255,
        QStringLiteral("Los tesvos se elegiran sin Orden alguno"));
    optOrdenRotacion[1] = Crear_Boton<QRadioButton>(
        c, Frame2, QStringLiteral("optOrdenRotacion(1)"),
        QStringLiteral("En Orden, comenzando por el primero"), 120, 480, 3375, 255,
        QStringLiteral("Cada vez que se active el SS se mostraran desde el primero en forma consecutiva"));
    optOrdenRotacion[2] = Crear_Boton<QRadioButton>(
        c, Frame2, QStringLiteral("optOrdenRotacion(2)"),
        QStringLiteral("En Orden, comenzando por el Ultimo Visto"), 120, 720, 3375, 255,
        QStringLiteral(
            "Cada vez que se active el SS se mostraran desde el ultimo visto en forma consecutiva"));
    optOrdenRotacion[0]->setChecked(true);

    Frame3 = Crear_Marco(c, this, QStringLiteral("Frame3"), QStringLiteral("Velocidad del Movimiento"), 1080,
                         2760, 3615, 855);
    cmbVelocMov = Crear<QComboBox>(c, Frame3, QStringLiteral("cmbVelocMov"), 120, 360, 3375, 315);
    Llenar(cmbVelocMov, kVelocidades);
    chkAgrandarFotos = Crear_Boton<QCheckBox>(
        c, this, QStringLiteral("chkAgrandarFotos"), QStringLiteral("Fotos Proporcionales"), 5160, 2760, 1815,
        375, QStringLiteral("Cuando la foto sea muy pequena, se la Agrandará Proporcionalmente"));
    chkAgrandarFotos->setChecked(true);
    chkHabilitarSonidos = Crear_Boton<QCheckBox>(
        c, this, QStringLiteral("chkHabilitarSonidos"), QStringLiteral("Habilitar Sonido"), 5160, 3240, 1575,
        375, QStringLiteral("Para eliminar el burbujeo al principio de cada Tesvo"));
    chkHabilitarSonidos->setChecked(true);

    Frame5 = Crear_Marco(c, this, QStringLiteral("Frame5"), QStringLiteral("Fondo "), 1080, 3600, 6135, 735);
    cmbFondo = Crear<QComboBox>(c, Frame5, QStringLiteral("cmbFondo"), 120, 240, 3375, 315);
    Llenar(cmbFondo, kFondos);
    chkfondoTile = Crear_Boton<QCheckBox>(c, Frame5, QStringLiteral("chkfondoTile"),
                                          QStringLiteral("Ver como Mosaico"), 3960, 180, 1695, 255);
    chkfondoTile->setChecked(true);
    chkLimpiarFondo = Crear_Boton<QCheckBox>(c, Frame5, QStringLiteral("chkLimpiarFondo"),
                                             QStringLiteral("Limpiar el Fondo"), 3960, 420, 1575, 255);

    cmdBajarAhora = new BotonGrafico(this);
    cmdBajarAhora->setObjectName(QStringLiteral("cmdBajarAhora"));
    cmdBajarAhora->setText(QStringLiteral("    &Bajar     Tesvos Ahora"));
    Ubicar(cmdBajarAhora, 120, 4440, 855, 1215);
    QPalette azul = cmdBajarAhora->palette();
    azul.setColor(QPalette::Button, kAzulClaro);
    cmdBajarAhora->setPalette(azul);
    // The dialog tells the user to press the blue button: the button is drawn in a style that paints its
    // face in the palette's colour (some platforms' own styles draw every button alike).
    QStyle* estilo = QStyleFactory::create(QStringLiteral("Fusion"));
    if (estilo) {
        estilo->setParent(cmdBajarAhora);
        cmdBajarAhora->setStyle(estilo);
    }
    c.append(cmdBajarAhora);

    Frame7 = Crear_Marco(c, this, QStringLiteral("Frame7"), QStringLiteral("  "), 1080, 4320, 6135, 1395);
    ChkBajarTesvos = Crear_Boton<QCheckBox>(
        c, Frame7, QStringLiteral("ChkBajarTesvos"), QStringLiteral("Bajar Más Tesvos en Forma automática"),
        140, 0, 3240, 255,
        QStringLiteral("Habilite esta opción, Si desea que el programa actualice periodicamente los tesvos"));
    ChkBajarTesvos->setChecked(true);
    Frame8 = Crear_Marco(c, Frame7, QStringLiteral("Frame8"),
                         QStringLiteral("Si No hay conección a Internet "), 240, 240, 2775, 1000);
    optConectarse[0] =
        Crear_Boton<QRadioButton>(c, Frame8, QStringLiteral("optConectarse(0)"),
                                  QStringLiteral("Conectarse con el Proveedor"), 120, 240, 2415, 255);
    optConectarse[1] =
        Crear_Boton<QRadioButton>(c, Frame8, QStringLiteral("optConectarse(1)"),
                                  QStringLiteral("Consultar antes de Conectarse"), 120, 480, 2535, 255);
    optConectarse[2] = Crear_Boton<QRadioButton>(c, Frame8, QStringLiteral("optConectarse(2)"),
                                                 QStringLiteral("NO Conectarse"), 120, 720, 1455, 255);
    optConectarse[0]->setChecked(true);
    Frame6 =
        Crear_Marco(c, Frame7, QStringLiteral("Frame6"), QStringLiteral("Proxy "), 3120, 240, 2895, 1000);
    chkUseProxy = Crear_Boton<QCheckBox>(
        c, Frame7, QStringLiteral("chkUseProxy"), QStringLiteral("Usar Proxy"), 3240, 240, 1095, 255,
        QStringLiteral("Si su empresa utilizan proxy, habilite esta opción.") + kSinConsulta);
    Label2 =
        Crear_Etiqueta(c, Frame6, QStringLiteral("Label2"), QStringLiteral("Servidor:"), 120, 270, 630, 195);
    txtProxyServer = Crear<QLineEdit>(c, Frame6, QStringLiteral("txtProxyServer"), 840, 260, 1935, 285);
    txtProxyServer->setToolTip(QStringLiteral("Nombre del Servidor de Proxy.") + kSinConsulta);
    Label3 =
        Crear_Etiqueta(c, Frame6, QStringLiteral("Label3"), QStringLiteral("Puerto:"), 120, 600, 510, 195);
    txtProxyPort = Crear<QLineEdit>(c, Frame6, QStringLiteral("txtProxyPort"), 840, 600, 615, 285);
    txtProxyPort->setToolTip(QStringLiteral("Puerto del servidor de Proxy.") + kSinConsulta);
    for (QWidget* w :
         {static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Label2), static_cast<QWidget*>(txtProxyServer),
          static_cast<QWidget*>(Label3), static_cast<QWidget*>(txtProxyPort)})
        w->setEnabled(false);

    shpDL1Bgnd = new Figura(QStringLiteral("shpDL1Bgnd"), this);
    Ubicar(shpDL1Bgnd, 1080, 5400, 5415, 255);
    c.append(shpDL1Bgnd);
    shpDL1Fgnd = new Figura(QStringLiteral("shpDL1Fgnd"), this, kColorEscritorio);
    Ubicar(shpDL1Fgnd, 1080, 5400, 15, 255);
    c.append(shpDL1Fgnd);
    lblDL1 = Crear_Etiqueta(c, this, QStringLiteral("lblDL1"),
                            QStringLiteral("Cargando lista de Tesvos Disponibles ..."), 1560, 5430, 4335, 255,
                            Qt::AlignHCenter | Qt::AlignTop);
    QPalette rojo = lblDL1->palette();
    rojo.setColor(QPalette::WindowText, Qt::red);
    lblDL1->setPalette(rojo);

    Frame4 = Crear_Marco(c, this, QStringLiteral("Frame4"), QStringLiteral("Tamaño de Letra "), 120, 5760,
                         3375, 615);
    cmbSizeLetra = Crear<QComboBox>(c, Frame4, QStringLiteral("cmbSizeLetra"), 120, 240, 3135, 315);
    Llenar(cmbSizeLetra, kTamanos);
    cmdOK = Crear<QPushButton>(c, this, QStringLiteral("cmdOK"), 3960, 5760, 1575, 735);
    cmdOK->setText(QStringLiteral("&Aceptar"));
    cmdOK->setDefault(true);
    cmdCancelar = Crear<QPushButton>(c, this, QStringLiteral("cmdCancelar"), 5640, 5760, 1575, 735);
    cmdCancelar->setText(QStringLiteral("&Cancelar"));
    Dar_Lugar_Al_Texto(c);

    // Below the design, outside the controls the tesvo list shows and hides.
    QList<QWidget*> espera;
    FrameEspera = Crear_Marco(espera, this, QStringLiteral("FrameEspera"),
                              QStringLiteral("Mostrar tras un tiempo sin uso "), 120, 6540, 3375, 615);
    txtEsperaMinutos =
        Crear<QSpinBox>(espera, FrameEspera, QStringLiteral("txtEsperaMinutos"), 120, 240, 1575, 315);
    txtEsperaMinutos->setRange(kEsperaMinutosMinima, kEsperaMinutosMaxima);
    txtEsperaMinutos->setSuffix(QStringLiteral(" minutos"));
    FrameEspera->hide();
}

// Every handler runs when its control changes from code as well as from the user, as the load relies
// on: a list's selection, an option that becomes selected, a check box whose state changes.
void frmSsetup::Conectar_Controles()
{
    connect(cmdOK, &QPushButton::clicked, this, &frmSsetup::cmdOK_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &frmSsetup::cmdCancelar_Click);
    connect(cmdBajarAhora, &QPushButton::clicked, this, &frmSsetup::cmdBajarAhora_Click);
    connect(cmbTesvos, &QComboBox::currentIndexChanged, this, &frmSsetup::cmbTesvos_Click);
    connect(cmbFondo, &QComboBox::currentIndexChanged, this, &frmSsetup::cmbFondo_Click);
    connect(cmbVelocMov, &QComboBox::currentIndexChanged, this, &frmSsetup::cmbVelocMov_Click);
    connect(cmbSizeLetra, &QComboBox::currentIndexChanged, this, &frmSsetup::cmbSizeLetra_Click);
    connect(chkUseProxy, &QCheckBox::toggled, this, &frmSsetup::chkUseProxy_Click);
    connect(ChkBajarTesvos, &QCheckBox::toggled, this, &frmSsetup::ChkBajarTesvos_Click);
    for (int i = 0; i < static_cast<int>(optConectarse.size()); ++i)
        connect(optConectarse[i], &QRadioButton::toggled, this, [this, i](bool seleccionada) {
            if (seleccionada)
                optConectarse_Click(i);
        });
    Image1->installEventFilter(this);
}

void frmSsetup::Form_Load()
{
    Cargar_Opciones();
    optRotacion[Indice_Opcion(Opciones.Rotacion, 2)]->setChecked(true);
    optOrdenRotacion[Indice_Opcion(Opciones.OrdenRotacion, 3)]->setChecked(true);
    cmbVelocMov->setCurrentIndex(Indice_Velocidad(Opciones.VelocMov));
    cmbSizeLetra->setCurrentIndex(Indice_Tamano(Opciones.SizeLetra));
    // The tesvo list is still empty: no rotation to choose yet.
    Mostrar_Marcos_Rotacion(false);
    cmbFondo->setCurrentIndex(Indice_Fondo(Opciones.Fondo));
    chkfondoTile->setChecked(Opciones.FondoTile);
    chkLimpiarFondo->setChecked(Opciones.LimpiarFondo);
    chkHabilitarSonidos->setChecked(Opciones.HabilitarSonidos);
    chkAgrandarFotos->setChecked(Opciones.AgrandarFotos);
    if (Opciones.Proxy)
        chkUseProxy->setChecked(true);
    ChkBajarTesvos->setChecked(Opciones.DLArchivos);
    txtProxyPort->setText(QString::number(Opciones.ProxyPort));
    txtProxyServer->setText(Opciones.ProxyName);
    const int conectarse = Indice_Opcion(Opciones.Conectarse_a_Internet, 3);
    if (conectarse != Opciones.Conectarse_a_Internet && optConectarse[conectarse]->isChecked())
        optConectarse_Click(conectarse); // the stored number has no option: store the first one's
    optConectarse[conectarse]->setChecked(true);
    Cargar_Lista_Tesvos();
    Mostrar_Espera();
}

// Where the system's screen-saver settings own the wait, the dialog keeps its designed size.
void frmSsetup::Mostrar_Espera()
{
    if (!platform::EsperaPropia())
        return;
    txtEsperaMinutos->setValue(Cargar_Espera_Minutos());
    FrameEspera->show();
    setFixedSize(PixelesX(7305), PixelesY(6570 + 795));
}

void frmSsetup::Mostrar_Marcos_Rotacion(bool mostrar)
{
    Frame1->setVisible(mostrar);
    Frame2->setVisible(mostrar);
    for (QRadioButton* opcion : optRotacion)
        opcion->setEnabled(mostrar);
    for (QRadioButton* opcion : optOrdenRotacion)
        opcion->setEnabled(mostrar);
}

void frmSsetup::cmbFondo_Click()
{
    if (cmbFondo->currentIndex() < 0)
        return;
    const qint16 fondo = Numero_Seleccionado(cmbFondo);
    chkfondoTile->setVisible(fondo < 2);
    chkLimpiarFondo->setVisible(fondo != 2);
}

void frmSsetup::cmbVelocMov_Click()
{
    if (cmbVelocMov->currentIndex() >= 0)
        Opciones.VelocMov = static_cast<quint8>(Numero_Seleccionado(cmbVelocMov));
}

void frmSsetup::cmbSizeLetra_Click()
{
    if (cmbSizeLetra->currentIndex() >= 0)
        Opciones.SizeLetra = Numero_Seleccionado(cmbSizeLetra);
}

void frmSsetup::optConectarse_Click(int Index)
{
    Opciones.Conectarse_a_Internet = static_cast<qint16>(Index);
}

void frmSsetup::chkUseProxy_Click()
{
    const bool usar = chkUseProxy->isChecked();
    for (QWidget* w :
         {static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
          static_cast<QWidget*>(txtProxyServer), static_cast<QWidget*>(txtProxyPort)})
        w->setEnabled(usar);
}

// Re-checking enables the proxy fields too, whatever "Usar Proxy" says.
void frmSsetup::ChkBajarTesvos_Click()
{
    const bool bajar = ChkBajarTesvos->isChecked();
    chkUseProxy->setEnabled(bajar);
    for (QRadioButton* opcion : optConectarse)
        opcion->setEnabled(bajar);
    for (QWidget* w :
         {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3), static_cast<QWidget*>(txtProxyServer),
          static_cast<QWidget*>(txtProxyPort), static_cast<QWidget*>(Frame6), static_cast<QWidget*>(Frame8)})
        w->setEnabled(bajar);
}

void frmSsetup::cmdOK_Click()
{
    if (!NoHayTesvos)
        Opciones.TesvoAMostrar = Numero_Seleccionado(cmbTesvos);
    Opciones.Rotacion = optRotacion[0]->isChecked() ? 0 : 1;
    Opciones.OrdenRotacion = optOrdenRotacion[0]->isChecked() ? 0 : optOrdenRotacion[1]->isChecked() ? 1 : 2;
    Opciones.SizeLetra = Numero_Seleccionado(cmbSizeLetra);
    Opciones.VelocMov = static_cast<quint8>(Numero_Seleccionado(cmbVelocMov));
    Opciones.Fondo = static_cast<quint8>(Numero_Seleccionado(cmbFondo));
    Opciones.HabilitarSonidos = chkHabilitarSonidos->isChecked();
    Opciones.FondoTile = chkfondoTile->isChecked();
    Opciones.LimpiarFondo = chkLimpiarFondo->isChecked();
    Opciones.AgrandarFotos = chkAgrandarFotos->isChecked();
    Opciones.DLArchivos = ChkBajarTesvos->isChecked();
    Opciones.Proxy = chkUseProxy->isChecked();
    Opciones.ProxyPort = Puerto_Proxy(Val(txtProxyPort->text()));
    Opciones.ProxyName = txtProxyServer->text();
    Grabar_Opciones(Ambito::Usuario);
    Grabar_Opciones_Conexion(Ambito::Usuario);
    if (FrameEspera->isVisibleTo(this))
        Grabar_Espera_Minutos(static_cast<qint16>(txtEsperaMinutos->value()));
    Descargar();
}

void frmSsetup::cmdCancelar_Click()
{
    Descargar();
}

void frmSsetup::cmdBajarAhora_Click()
{
    const QString carpeta = Opciones.DirectorioArchivos;
    platform::EjecutarPrograma(carpeta + QStringLiteral("\\Halvex.exe"),
                               {QStringLiteral("/c"), QStringLiteral("/x")}, carpeta);
    Descargar();
}

void frmSsetup::Descargar()
{
    close();
}

void frmSsetup::closeEvent(QCloseEvent* evento)
{
    Form_Unload();
    evento->accept();
}

void frmSsetup::Form_Unload()
{
    frmFotos::Descargar();
}

bool frmSsetup::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        return true;
    }
    if (evento->type() != QEvent::KeyPress || !objeto->isWidgetType() ||
        static_cast<QWidget*>(objeto)->window() != this)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // A focused button takes Enter for itself; anywhere else Enter means "&Aceptar".
        auto* boton = qobject_cast<QPushButton*>(focusWidget());
        (boton && boton->window() == this ? boton : cmdOK)->click();
        return true;
    }
    case Qt::Key_Escape:
        cmdCancelar->click();
        return true;
    default:
        Form_KeyPress(tecla->text());
        return false;
    }
}

void frmSsetup::Form_KeyPress(const QString& tecla)
{
    if (tecla != QLatin1String("?") || acercaDePendiente_)
        return;
    // The box opens once the key has reached the focused control (a key that a control leaves unused
    // passes on to its frame and the form, and must not open the box again).
    acercaDePendiente_ = true;
    QTimer::singleShot(0, this, [this] {
        acercaDePendiente_ = false;
        Mostrar_Acerca_De(this, Textos_Acerca_De_Salvapantallas(), frmFotos::Instancia()->windowIcon());
    });
}

namespace {

void Marcar(QWidget* control, bool visible)
{
    control->setProperty("Tag", visible ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Marcado(const QWidget* control)
{
    return control->property("Tag").toString() == QLatin1String("1");
}

} // namespace

void frmSsetup::Cargar_Lista_Tesvos()
{
    QCoreApplication::processEvents();
    for (QWidget* control : controles_) {
        Marcar(control, true);
        control->hide();
    }
    Image2->PonerPicture(Logo());
    for (QWidget* w : {static_cast<QWidget*>(Image2), static_cast<QWidget*>(lblDL1),
                       static_cast<QWidget*>(shpDL1Fgnd), static_cast<QWidget*>(shpDL1Bgnd)})
        w->show();
    show();
    QCoreApplication::processEvents();

    const qint16 encontrados = Leer_Lista_Catalogo();
    // A catalogue that lists no tesvo (a run that found none, or a damaged one) leaves the user as
    // empty-handed as no catalogue at all: the dialog says how to get tesvos, and "&Aceptar" keeps the
    // chosen tesvo, as it does without a catalogue.
    if (encontrados == 0)
        NoHayTesvos = true;
    const double mitad = shpDL1Bgnd->width() / 2.0;
    shpDL1Fgnd->resize(static_cast<int>(mitad), shpDL1Fgnd->height());
    if (NoHayTesvos) {
        Label4->setText(QStringLiteral("0"));
        Marcar(cmbTesvos, false);
        Marcar(Frame1, false);
        Marcar(Frame2, false);
        Marcar(lblNOHAY, true);
        lblNOHAY->setText(QStringLiteral("No hay Tesvos en este Equipo!!!\r\n"
                                         "Pulse el botón AZUL para bajarlos ahora\r\n"
                                         "o configure las opciones para que se bajen automáticamente en el "
                                         "futuro."));
    } else {
        // Filled quietly, then selected from code, so that the selection runs the list's handler once.
        cmbTesvos->blockSignals(true);
        cmbTesvos->clear();
        cmbTesvos->insertItem(0, QStringLiteral("Todos los Tesvos"), 0);
        cmbTesvos->blockSignals(false);
        QCoreApplication::processEvents();
        cmbTesvos->blockSignals(true);
        const int ultimo = Posiciones.size() - 1;
        for (int j = 1; j <= ultimo; ++j) {
            shpDL1Fgnd->resize(static_cast<int>(mitad + j * (mitad / ultimo)), shpDL1Fgnd->height());
            const qint16 p = Posiciones[j];
            if (p != 0)
                cmbTesvos->insertItem(p, Texto_Entrada_Tesvo(static_cast<qint16>(j), Nombres.value(p)), j);
        }
        cmbTesvos->setCurrentIndex(-1);
        cmbTesvos->blockSignals(false);
        const int elegido = cmbTesvos->findData(static_cast<int>(Opciones.TesvoAMostrar));
        cmbTesvos->setCurrentIndex(elegido >= 0 ? elegido : 0);
        Label4->setText(QString::number(encontrados));
        Marcar(cmbTesvos, true);
        Marcar(Frame1, true);
        Marcar(Frame2, true);
        Marcar(lblNOHAY, false);
    }
    Marcar(shpDL1Fgnd, false);
    Marcar(shpDL1Bgnd, false);
    Marcar(Image2, false);
    // The marks, not what the handlers did while loading, decide what shows now.
    for (QWidget* control : controles_)
        control->setVisible(Marcado(control));
    for (QWidget* w : {static_cast<QWidget*>(lblDL1), static_cast<QWidget*>(shpDL1Fgnd),
                       static_cast<QWidget*>(shpDL1Bgnd), static_cast<QWidget*>(Image2)})
        w->hide();
}

void frmSsetup::cmbTesvos_Click()
{
    const int indice = cmbTesvos->currentIndex();
    if (indice < 0)
        return;
    if (indice == 0) {
        Mostrar_Marcos_Rotacion(true);
        Image1->PonerPicture(Logo());
        return;
    }
    Mostrar_Marcos_Rotacion(false);
    const qint16 p = Posiciones.value(Numero_Seleccionado(cmbTesvos));
    CarpetaPagina = ::CarpetaPagina(ArchivosHTML.value(p));
    const QString foto = platform::ArchivoDentroDe(
        Opciones.DirectorioArchivos, Opciones.DirectorioArchivos + CarpetaPagina + ArchivosPIC.value(p));
    QImage imagen;
    if (!foto.isEmpty())
        imagen.load(foto);
    // A photo that is missing, lies outside the files folder, or does not decode, gives way to the
    // author's picture.
    Image1->PonerPicture(imagen.isNull() ? FotoAutor() : imagen);
}

void frmSsetup::Image1_DblClick()
{
    if (cmbTesvos->currentIndex() <= 0)
        return;
    const qint16 p = Posiciones.value(Numero_Seleccionado(cmbTesvos));
    const QString pagina = Opciones.DirectorioArchivos + ArchivosHTML.value(p);
    // Only a page of the files folder is handed to the browser.
    if (!platform::ArchivoDentroDe(Opciones.DirectorioArchivos, pagina).isEmpty())
        platform::AbrirDocumento(pagina);
}

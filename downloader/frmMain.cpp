#include "downloader/frmMain.h"

#include "downloader/BasHalvex.h"
#include "downloader/CheckInternetConnectionModule.h"
#include "platform/windowing.h"
#include "shared/AcercaDe.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace {

int PxX(double twips)
{
    return static_cast<int>(std::lround(twips / platform::TwipsPorPixelX()));
}
int PxY(double twips)
{
    return static_cast<int>(std::lround(twips / platform::TwipsPorPixelY()));
}

void Colocar(QWidget* control, const char* nombre, int izquierda, int arriba, int ancho, int alto)
{
    control->setObjectName(QLatin1String(nombre));
    control->setGeometry(PxX(izquierda), PxY(arriba), PxX(ancho), PxY(alto));
}

// A small picture of two linked computers, for the control that shows the connection report.
QPixmap Dibujo_Conexion(int ancho, int alto)
{
    QPixmap dibujo(ancho, alto);
    dibujo.fill(Qt::transparent);
    QPainter p(&dibujo);
    p.setRenderHint(QPainter::Antialiasing);
    const int lado = std::max(6, alto - 4);
    const QRect izquierda(1, (alto - lado) / 2, lado, lado - 2);
    const QRect derecha(ancho - lado - 1, (alto - lado) / 2, lado, lado - 2);
    p.setPen(QPen(QColor(0, 0, 96), 1));
    p.setBrush(QColor(0, 128, 128));
    p.drawRect(izquierda);
    p.drawRect(derecha);
    p.setPen(QPen(QColor(0, 0, 96), 2, Qt::DashLine));
    p.drawLine(izquierda.right() + 2, alto / 2, derecha.left() - 2, alto / 2);
    return dibujo;
}

QIcon Icono_Ventana()
{
    QPixmap icono(32, 32);
    icono.fill(Qt::transparent);
    QPainter p(&icono);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 96), 2));
    p.setBrush(QColor(0, 128, 160));
    p.drawEllipse(3, 3, 26, 26);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 8, 16, 22);
    p.drawLine(10, 16, 16, 23);
    p.drawLine(22, 16, 16, 23);
    return QIcon(icono);
}

QFrame* Marco(QWidget* padre)
{
    auto* marco = new QFrame(padre);
    marco->setFrameShape(QFrame::Box);
    marco->setLineWidth(1);
    return marco;
}

QFrame* Barra(QWidget* padre)
{
    auto* barra = new QFrame(padre);
    barra->setFrameShape(QFrame::NoFrame);
    barra->setAutoFillBackground(true);
    QPalette paleta = barra->palette();
    paleta.setColor(QPalette::Window, paleta.color(QPalette::Highlight));
    barra->setPalette(paleta);
    return barra;
}

// The text over a progress row: in the highlight-text colour where the bar lies under it and in the
// window's text colour beyond, so it reads over both; a text wider than the row loses its middle.
class LeyendaDeBarra : public QLabel
{
public:
    LeyendaDeBarra(QWidget* padre, QWidget* barra) : QLabel(padre), barra_(barra)
    {
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QString visible = fontMetrics().elidedText(text(), Qt::ElideMiddle, width() - 4);
        const int lleno = std::clamp(barra_->geometry().right() + 1 - x(), 0, width());
        p.setClipRect(0, 0, lleno, height());
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(rect(), Qt::AlignCenter, visible);
        p.setClipRect(lleno, 0, width() - lleno, height());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, visible);
    }

private:
    QWidget* barra_;
};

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
    void (frmMain::*boton)() = s->corrida == CorridaSwitch::Nuevos        ? &frmMain::Command1_Click
                               : s->corrida == CorridaSwitch::Incompletos ? &frmMain::Command2_Click
                                                                          : &frmMain::Command3_Click;
    // The run starts as a click on its button would, once the program waits for events.
    QTimer::singleShot(0, ventana, [ventana, boton] { (ventana->*boton)(); });
    return true;
}

// The window of the start-up: waits for the user ("/n" or no switch), or runs the second switch of "/c".
bool Abrir_Ventana(const QString& C)
{
    const QString primero = C.left(2);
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

// The start-up opens this window in every program that holds it.
[[maybe_unused]] const bool ventanaInstalada = (Fijar_Abrir_Ventana(&Abrir_Ventana), true);

} // namespace

// A fixed single border with a caption and nothing else: no control box, so no close, minimise or
// maximise button.
frmMain::frmMain(QWidget* padre)
    : QWidget(padre,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMain"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QFont letra = font();
    letra.setPointSizeF(8.25);
    setFont(letra);
    setWindowIcon(Icono_Ventana());
    setWindowTitle(Titulo_De_Diseno());
    setFixedSize(PxX(4545), PxY(1680));

    shpDL1Bgnd = Marco(this);
    Colocar(shpDL1Bgnd, "shpDL1Bgnd", 120, 120, 3495, 255);
    shpDL1Fgnd = Barra(this);
    Colocar(shpDL1Fgnd, "shpDL1Fgnd", 120, 120, 15, 255);
    lblDL2 = new LeyendaDeBarra(this, shpDL1Fgnd);
    Colocar(lblDL2, "lblDL2", 120, 120, 3495, 255);
    shpDL2Bgnd = Marco(this);
    Colocar(shpDL2Bgnd, "shpDL2Bgnd", 120, 480, 3495, 255);
    shpDL2Fgnd = Barra(this);
    Colocar(shpDL2Fgnd, "shpDL2Fgnd", 120, 480, 15, 255);
    lblDL1 = new LeyendaDeBarra(this, shpDL2Fgnd);
    Colocar(lblDL1, "lblDL1", 120, 480, 3495, 255);

    cmdExit = new QPushButton(QStringLiteral("&Salir"), this);
    Colocar(cmdExit, "cmdExit", 3720, 120, 735, 615);
    chkCerrar = new QCheckBox(this);
    Colocar(chkCerrar, "chkCerrar", 120, 840, 200, 195);
    chkCerrar->setChecked(true);
    chkCerrar->setAutoFillBackground(true);
    chkCerrar->setBackgroundRole(QPalette::Base);
    // The box itself must fit whole, whatever the style draws it with.
    chkCerrar->resize(std::max(chkCerrar->width(), style()->pixelMetric(QStyle::PM_IndicatorWidth)),
                      std::max(chkCerrar->height(), style()->pixelMetric(QStyle::PM_IndicatorHeight)));
    Label3 = new QLabel(QStringLiteral("Cerrar Ventana al terminar"), this);
    Colocar(Label3, "Label3", 360, 840, 2055, 255);
    // A face a little wider than the designed one would cut the caption's last letter.
    Label3->resize(std::max(Label3->width(), Label3->sizeHint().width()), Label3->height());
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Image1 = new QLabel(this);
    Colocar(Image1, "Image1", 3840, 840, 495, 255);
    Image1->setPixmap(Dibujo_Conexion(Image1->width(), Image1->height()));

    Command3 = new QPushButton(QStringLiteral("&Todos"), this);
    Colocar(Command3, "Command3", 120, 1200, 975, 375);
    Command1 = new QPushButton(QStringLiteral("&Nuevos"), this);
    Colocar(Command1, "Command1", 1200, 1200, 975, 375);
    Command2 = new QPushButton(QStringLiteral("&Incompletos"), this);
    Colocar(Command2, "Command2", 2280, 1200, 1095, 375);
    Command4 = new QPushButton(QStringLiteral("Reparar"), this);
    Colocar(Command4, "Command4", 3480, 1200, 975, 375);
    // "&Nuevos" is the default button and has the focus at first, so that Enter starts it; Esc presses
    // "&Salir".
    Command1->setDefault(true);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command4);
    setTabOrder(Command4, Command3);
    setTabOrder(Command3, cmdExit);
    setTabOrder(cmdExit, chkCerrar);

    // The texts lie over the bars.
    lblDL2->raise();
    lblDL1->raise();

    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmMain::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmMain::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMain::cmdExit_Click);

    // Keys reach the window before its controls.
    installEventFilter(this);
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);

    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    Fijar_Vista(this);
}

frmMain::~frmMain()
{
    if (&Vista() == this)
        Fijar_Vista(nullptr);
}

QString frmMain::Titulo_De_Diseno()
{
    return QStringLiteral("Bajar Tesvos desde ") + Host_Sitio_Web() + QLatin1Char(' ');
}

void frmMain::Form_Load() {}

void frmMain::Ejecutar_Corrida(void (*corrida)())
{
    Habilitar_Botones(false);
    enCorrida_ = true;
    corrida();
    enCorrida_ = false;
    if (!terminado_)
        Habilitar_Botones(true);
}

void frmMain::Command1_Click()
{
    Ejecutar_Corrida([] { Bajar_Tesvos(ModoDescarga::Nuevos); });
}

void frmMain::Command3_Click()
{
    Ejecutar_Corrida([] { Bajar_Tesvos(ModoDescarga::Todos); });
}

void frmMain::Command4_Click()
{
    Ejecutar_Corrida([] {
        const bool antes = SoloRevisar;
        SoloRevisar = true;
        Bajar_Tesvos(ModoDescarga::Todos);
        SoloRevisar = antes;
    });
}

void frmMain::Command2_Click()
{
    // The incomplete-files run disables and enables the buttons itself.
    enCorrida_ = true;
    Bajar_Incompletos();
    enCorrida_ = false;
}

void frmMain::cmdExit_Click()
{
    close();
}

void frmMain::closeEvent(QCloseEvent* evento)
{
    Cancelado = true;
    // The fetch in flight stops at once and leaves no file; the run then records what it has.
    Cancelar_Descargas();
    evento->accept();
    Form_Unload();
}

void frmMain::Form_Unload()
{
    if (descargado_)
        return;
    descargado_ = true;
    Colgar();
    // During a run the run itself ends the program once it has recorded its results.
    if (!enCorrida_)
        Terminar_Programa();
}

void frmMain::Label3_Click()
{
    chkCerrar->setChecked(!chkCerrar->isChecked());
}

void frmMain::Image1_DblClick()
{
    Mensaje(Informe_Conexion());
}

void frmMain::Form_KeyPress(QChar tecla)
{
    if (tecla == QLatin1Char('?'))
        Mostrar_Acerca_De(this, Textos_Acerca_De_Descargador(), windowIcon());
}

bool frmMain::eventFilter(QObject* objeto, QEvent* evento)
{
    // A key that a control leaves unused travels on to its parents; it is handled once, where it
    // arrives first.
    QWidget* primero = focusWidget() ? focusWidget() : this;
    if (evento->type() == QEvent::KeyPress && objeto == primero) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (!tecla->text().isEmpty())
            Form_KeyPress(tecla->text().at(0));
        if (tecla->key() == Qt::Key_Escape) {
            if (cmdExit->isEnabled())
                cmdExit->click();
            return true;
        }
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            // Enter presses the button that has the focus, else the default button "&Nuevos".
            auto* boton = qobject_cast<QPushButton*>(primero);
            if (!boton)
                boton = Command1;
            if (boton->isEnabled() && boton->isVisible())
                boton->click();
            return true;
        }
        return false;
    }
    if (objeto == Label3 && evento->type() == QEvent::MouseButtonRelease) {
        Label3_Click();
        return true;
    }
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonDblClick) {
        Image1_DblClick();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

void frmMain::Poner_Tamano_Exterior(int anchoTwips, int altoTwips)
{
    if (anchoTwips > 0)
        anchoExterior_ = PxX(anchoTwips);
    if (altoTwips > 0)
        altoExterior_ = PxY(altoTwips);
    Ajustar_Tamano_Exterior();
}

void frmMain::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    if (primeraVez_) {
        primeraVez_ = false;
        if (Command1->isEnabled())
            Command1->setFocus(Qt::OtherFocusReason);
    }
    Ajustar_Tamano_Exterior();
}

// The window manager tells the size of its frame once the window is framed, which moves it.
void frmMain::moveEvent(QMoveEvent* evento)
{
    QWidget::moveEvent(evento);
    Ajustar_Tamano_Exterior();
}

// The outer size includes the frame and caption that the window manager adds. The frame is measured
// once the window is framed; while none is known (before the window is shown, or with no window
// manager), and when the measured one is lower than a caption, the inside is reduced by the caption's
// height, so that what lies below the outer height is out of sight.
void frmMain::Ajustar_Tamano_Exterior()
{
    if (anchoExterior_ == 0 && altoExterior_ == 0)
        return;
    const int titulo = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    int extraAncho = 0;
    int extraAlto = titulo;
    if (isVisible() && frameGeometry().size() != size()) {
        extraAncho = frameGeometry().width() - width();
        extraAlto = std::max(extraAlto, frameGeometry().height() - height());
    }
    const int ancho = anchoExterior_ ? std::max(1, anchoExterior_ - extraAncho) : width();
    const int alto = altoExterior_ ? std::max(1, altoExterior_ - extraAlto) : height();
    if (QSize(ancho, alto) != size())
        setFixedSize(ancho, alto);
}

void frmMain::Poner_Barra_Tesvo(double fraccion)
{
    shpDL1Fgnd->resize(static_cast<int>(std::lround(shpDL1Bgnd->width() * fraccion)), shpDL1Fgnd->height());
    lblDL2->update();
}

void frmMain::Poner_Direccion_Tesvo(const QString& texto)
{
    lblDL1->setText(texto);
}

void frmMain::Poner_Barra_Corrida(double fraccion)
{
    shpDL2Fgnd->resize(static_cast<int>(std::lround(shpDL2Bgnd->width() * fraccion)), shpDL2Fgnd->height());
    lblDL1->update();
}

void frmMain::Poner_Texto_Corrida(const QString& texto)
{
    lblDL2->setText(texto);
}

void frmMain::Habilitar_Botones(bool habilitados)
{
    for (QPushButton* boton : {Command1, Command2, Command3, Command4})
        boton->setEnabled(habilitados);
}

bool frmMain::Cerrar_Al_Terminar()
{
    return chkCerrar->isChecked();
}

void frmMain::Terminar_Programa()
{
    terminado_ = true;
    hide();
    QCoreApplication::exit(0);
}

void frmMain::Avisar_Tesvo_Sin_Nombre()
{
    Mensaje(kTextoSinNombre);
}

void frmMain::Mostrar_Fin_Corrida(const QString& texto)
{
    if (isVisible())
        lblDL1->setText(texto);
}

void frmMain::Mensaje(const QString& texto)
{
    Caja_Mensaje(texto, 0, this);
}

void Caja_Mensaje(const QString& texto, int msCierre, QWidget* padre)
{
    QMessageBox caja(QMessageBox::NoIcon, kTituloDescargador,
                     QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")), QMessageBox::Ok,
                     padre);
    caja.setObjectName(QStringLiteral("Mensaje"));
    if (msCierre > 0)
        QTimer::singleShot(msCierre, &caja, &QMessageBox::accept);
    caja.exec();
}

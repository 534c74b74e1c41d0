#include "installer/Form1.h"

#include "installer/Instalar.h"
#include "installer/Orden.h"
#include "installer/ShortcutMaker.h"
#include "platform/system.h"
#include "platform/windowing.h"
#include "shared/Aplicacion.h"
#include "shared/Opciones.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace {

const QString kTag = QStringLiteral("Instalando  Abisora");
const QString kCRLF = QStringLiteral("\r\n");

int PixelesX(int twips)
{
    return static_cast<int>(std::lround(twips / platform::TwipsPorPixelX()));
}
int PixelesY(int twips)
{
    return static_cast<int>(std::lround(twips / platform::TwipsPorPixelY()));
}

// A control's place given, as the window was designed, in twips: left, top, width, height.
QRect Lugar(int izquierda, int arriba, int ancho, int alto)
{
    return {PixelesX(izquierda), PixelesY(arriba), PixelesX(ancho), PixelesY(alto)};
}

QFont Fuente(const QString& nombre, double puntos)
{
    QFont fuente(Familia_De_Diseno(nombre));
    fuente.setPointSizeF(puntos);
    fuente.setBold(true);
    return fuente;
}

QFont FuenteComun()
{
    return Fuente(QStringLiteral("MS Sans Serif"), 8.25);
}

// A horizontal line control: `ancho` pixels thick, its top row at the design's y coordinate less
// (ancho - 1), so that a thick line grows upward from the row of a thin one.
QFrame* Linea(QWidget* padre, const char* nombre, int x2, int y, int ancho, const QColor& color)
{
    auto* linea = new QFrame(padre);
    linea->setObjectName(QLatin1String(nombre));
    linea->setGeometry(0, PixelesY(y) - (ancho - 1), PixelesX(x2) + 1, ancho);
    QPalette paleta = linea->palette();
    paleta.setColor(QPalette::Window, color);
    linea->setPalette(paleta);
    linea->setAutoFillBackground(true);
    return linea;
}

// Checked, unchecked and greyed as the values 1, 0 and 2 of a check box.
int ValorCasilla(const QCheckBox* casilla)
{
    switch (casilla->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// The new state is the absolute value of the old one minus one: checked and unchecked swap, and a
// greyed box becomes checked.
void Alternar(QCheckBox* casilla)
{
    casilla->setCheckState(std::abs(ValorCasilla(casilla) - 1) == 1 ? Qt::Checked : Qt::Unchecked);
}

// The shortcuts of each block: the downloader, the screen saver in the system folder and the readme;
// the start-menu block takes the first two. Each shows its program's own icon; the readme the screen
// saver's.
bool Marcada(const QCheckBox* casilla)
{
    return casilla->checkState() == Qt::Checked;
}

// The final screen of an installation that could not do everything: what failed and why, what was
// left out because of it, and what the user can do.
QString Texto_Incompleto(bool iconos)
{
    QStringList lineas{QStringLiteral("No se completó la instalación.")};
    bool falta = false;
    bool sinPermiso = false;
    bool carpetaNegada = false;
    for (const FalloInstalacion& fallo : FallosInstalacion) {
        falta = falta || fallo.causa == FalloInstalacion::Falta;
        sinPermiso = sinPermiso || fallo.causa == FalloInstalacion::SinPermiso;
        carpetaNegada =
            carpetaNegada ||
            (fallo.causa == FalloInstalacion::SinPermiso &&
             (fallo.paso == FalloInstalacion::Carpeta || fallo.paso == FalloInstalacion::Permisos));
        lineas << Texto_Fallo(fallo);
    }
    // A failed copy stops the installation before anything could lead to a program that is not there.
    if (Instalacion_Detenida())
        lineas << (iconos ? QStringLiteral("No se activó el salvapantallas ni se crearon iconos.")
                          : QStringLiteral("No se activó el salvapantallas."));
    if (falta)
        lineas << QStringLiteral("Ponga lo que falta junto al instalador y vuelva a instalar.");
    else if (carpetaNegada)
        lineas << QStringLiteral("Elija otra carpeta o vuelva a instalar como administrador.");
    else if (sinPermiso)
        lineas << QStringLiteral("Vuelva a instalar como administrador.");
    else
        lineas << QStringLiteral("Revise la carpeta y vuelva a instalar.");
    return lineas.join(kCRLF);
}

const QString kTituloCaja = QStringLiteral("Abisora   -  Instalador");

// Line breaks and other control characters cannot be part of a folder name that every program, menu
// and settings file keeps on one line.
bool Tiene_Caracteres_De_Control(const QString& texto)
{
    return std::any_of(texto.begin(), texto.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The folder a typed answer names, taken as typed: "~" at its start is the home folder, and a relative
// folder is taken from the installer's folder, where the installation runs.
QString Carpeta_Tecleada(const QString& respuesta)
{
    const QString local = platform::RutaLocal(respuesta);
    if (local == QLatin1String("~") || local.startsWith(QLatin1String("~/")))
        return QDir::homePath() + respuesta.mid(1);
    if (QDir::isRelativePath(local))
        return QDir(Carpeta_Instalador()).absoluteFilePath(respuesta);
    return respuesta;
}

void Agregar_KVTSS()
{
    if (!Opciones.DirectorioArchivos.endsWith(QLatin1String("KVTSS")))
        Opciones.DirectorioArchivos += QStringLiteral("\\KVTSS");
}

} // namespace

Form1::Form1(QWidget* parent) : QDialog(parent)
{
    Q_INIT_RESOURCE(Instalador);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Abisora - Programa Instalador"));
    setWindowIcon(QIcon(QStringLiteral(":/instalador/icono.png")));
    // No control box: no close, minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(PixelesX(4560), PixelesY(4140));
    QFont fuente(Familia_De_Diseno(QStringLiteral("MS Sans Serif")));
    fuente.setPointSizeF(8.25);
    setFont(fuente);
    Crear_Controles();
    // The main message can be copied with Ctrl+C, as the text of a Windows message box can, so that a
    // user can pass on what the final screen says.
    auto* copiar = new QShortcut(QKeySequence::Copy, this);
    connect(copiar, &QShortcut::activated, this,
            [this] { QGuiApplication::clipboard()->setText(lblMain->text()); });
    Form_Load();
}

void Form1::Crear_Controles()
{
    const QColor textoResaltado = palette().color(QPalette::HighlightedText);
    const auto etiqueta = [&](const char* nombre, const QString& texto, const QRect& lugar,
                              const QFont& fuente) {
        auto* control = new QLabel(texto, this);
        control->setObjectName(QLatin1String(nombre));
        control->setGeometry(lugar);
        control->setFont(fuente);
        control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette paleta = control->palette();
        paleta.setColor(QPalette::WindowText, textoResaltado);
        control->setPalette(paleta);
        return control;
    };
    const auto casilla = [&](const char* nombre, const QRect& lugar) {
        auto* control = new QCheckBox(this);
        control->setObjectName(QLatin1String(nombre));
        control->setGeometry(lugar);
        control->setCheckState(Qt::Checked);
        return control;
    };
    const auto boton = [&](const char* nombre, const QString& texto, const QRect& lugar) {
        auto* control = new QPushButton(texto, this);
        control->setObjectName(QLatin1String(nombre));
        control->setGeometry(lugar);
        return control;
    };
    const QColor tituloActivo = palette().color(QPalette::Active, QPalette::Highlight);

    imgfondo = new QLabel(this);
    imgfondo->setObjectName(QStringLiteral("imgfondo"));
    imgfondo->setPixmap(QPixmap(QStringLiteral(":/instalador/fondo.jpg")));
    imgfondo->setGeometry(Lugar(5000, 0, 3615, 3735));
    imgfondo->hide();

    Label4 = etiqueta("Label4", QStringLiteral("Abisora"), Lugar(0, 0, 4455, 375),
                      Fuente(QStringLiteral("Comic Sans MS"), 14.25));
    Label4->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label5 = etiqueta("Label5", QStringLiteral("El Salvapantallas que nos enseña sobre el mar"),
                      Lugar(0, 360, 4455, 375), Fuente(QStringLiteral("Comic Sans MS"), 9.75));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Line2 = Linea(this, "Line2", 4425, 720, 2, tituloActivo);
    Line1_0 = Linea(this, "Line1(0)", 4440, 720, 1, Qt::white);
    lblMain = etiqueta("lblMain", QString(), Lugar(120, 840, 4215, 2055),
                       Fuente(QStringLiteral("MS Sans Serif"), 9.75));
    lblMain->setWordWrap(true);
    Label3 = etiqueta("Label3", QStringLiteral("Instalar en :"), Lugar(120, 1440, 2175, 255), FuenteComun());
    lblDirectorio = etiqueta("lblDirectorio", QString(), Lugar(120, 1680, 3255, 375), FuenteComun());
    lblDirectorio->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Command4 = boton("Command4", QStringLiteral("Cambiar"), Lugar(3480, 1680, 855, 375));
    chkEscritorio = casilla("chkEscritorio", Lugar(120, 2160, 255, 255));
    Label2 = etiqueta("Label2", QStringLiteral("Agregar Iconos al Escritorio    (Recomendado)"),
                      Lugar(480, 2160, 4095, 255), FuenteComun());
    chkinicio = casilla("chkinicio", Lugar(120, 2520, 255, 255));
    Label1 = etiqueta("Label1", QStringLiteral("Agregar Iconos al Menu de Inicio"),
                      Lugar(480, 2520, 3975, 255), FuenteComun());
    chkprogramas = casilla("chkprogramas", Lugar(120, 2880, 255, 255));
    Label6 = etiqueta("Label6", QStringLiteral("Agregar Iconos a Programas   (Recomendado)"),
                      Lugar(480, 2880, 3975, 255), FuenteComun());
    Line3 = Linea(this, "Line3", 4540, 3240, 2, tituloActivo);
    Line1_2 = Linea(this, "Line1(2)", 4560, 3240, 1, Qt::white);
    Command1 = boton("Command1", QString(), Lugar(1200, 3360, 1815, 495));
    Command1->setDefault(true);
    cmdCancelar = boton("cmdCancelar", QStringLiteral("&Salir"), Lugar(3360, 3360, 975, 495));
    lblStatus = etiqueta("lblStatus", QString(), Lugar(0, 3890, 4575, 255), FuenteComun());
    lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A click on the caption of a check box toggles the box.
    for (QLabel* titulo : {Label1, Label2, Label6})
        titulo->installEventFilter(this);

    Ver_Opciones(false);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(cmdCancelar, &QPushButton::clicked, this, &Form1::cmdCancelar_Click);
}

void Form1::Form_Load()
{
    Pintar_Fondo();
    lblMain->setText(
        QStringLiteral("Este programa instalará el Salva Pantallas y lo configurará como activo."));
    lblStatus->setText(QStringLiteral("Pulse [INSTALAR] para Proceder."));
    Command1->setText(QStringLiteral("INSTALAR"));
    setWindowTitle(kTag);
    Cargar_Directorio_Archivos();
    EsNT = Es_NT();
}

// The picture is tiled once over the whole window, left to right with a step of its width less one
// pixel and top to bottom with a step of its height; the window keeps what was drawn.
void Form1::Preparar(const OrdenInstalador& orden)
{
    if (!orden.carpeta.isEmpty())
        Opciones.DirectorioArchivos = Carpeta_Tecleada(orden.carpeta);
    chkEscritorio->setChecked(orden.escritorio);
    chkinicio->setChecked(orden.inicio);
    chkprogramas->setChecked(orden.programas);
}

void Form1::Pintar_Fondo()
{
    const QPixmap foto = imgfondo->pixmap();
    fondo = QPixmap(size());
    fondo.fill(palette().color(QPalette::Window));
    if (foto.width() <= 1 || foto.height() <= 0)
        return;
    QPainter pintor(&fondo);
    for (int y = 0; y < height(); y += foto.height()) {
        for (int x = 0; x < width(); x += foto.width() - 1)
            pintor.drawPixmap(x, y, foto);
    }
}

void Form1::paintEvent(QPaintEvent* /*evento*/)
{
    QPainter pintor(this);
    pintor.drawPixmap(0, 0, fondo);
}

void Form1::Command1_Click()
{
    if (clicsCommand1 == 0)
        Mostrar_Opciones();
    else if (clicsCommand1 == 1)
        Instalar();
    ++clicsCommand1;
    if (clicsCommand1 > 2)
        close();
}

void Form1::Mostrar_Opciones()
{
    Command1->setEnabled(true);
    Ver_Opciones(true);
    cmdCancelar->hide();
    lblMain->setText(QStringLiteral("La instalacion se realizara con las siguientes opciones:"));
    Agregar_KVTSS();
    Mostrar_Carpeta();
    Command1->setText(QStringLiteral("Siguiente"));
    lblStatus->setText(QStringLiteral("Pulse [Siguiente] para continuar."));
}

void Form1::Ver_Opciones(bool visibles)
{
    for (QWidget* control : std::initializer_list<QWidget*>{Label3, lblDirectorio, Command4, chkEscritorio,
                                                            Label2, chkinicio, Label1, chkprogramas, Label6})
        control->setVisible(visibles);
}

void Form1::Mostrar_Carpeta()
{
    lblDirectorio->setText(QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos)));
}

template <typename Paso> void Form1::Ejecutar_Paso(const QString& texto, Paso paso)
{
    lblStatus->setText(texto);
    lblStatus->repaint();
    paso();
}

void Form1::Instalar()
{
    Command1->setEnabled(false);
    Ver_Opciones(false);

    QStringList lineas{QStringLiteral("Se procederá a:"), QStringLiteral("* Crear Directorios,"),
                       QStringLiteral("* Copiar programas"), QStringLiteral("* Configurar como SS activo.")};
    if (Marcada(chkEscritorio))
        lineas << QStringLiteral("* Crear Iconos en el Escritorio");
    if (Marcada(chkinicio))
        lineas << QStringLiteral("* Crear Iconos en el Menu de Inicio");
    lblMain->setText(lineas.join(kCRLF));
    Agregar_KVTSS();
    Mostrar_Carpeta();
    repaint();

    NombreSS = QStringLiteral("Abisora");
    Ejecutar_Paso(QStringLiteral("Creando Directorios ..."), Crear_Directorios);
    Ejecutar_Paso(QStringLiteral("Copiando Programas ..."), Copiar_Programas);
    const bool iconos = Marcada(chkEscritorio) || Marcada(chkinicio) || Marcada(chkprogramas);
    if (Programas_Copiados()) {
        // The entry in the system's list of installed programs goes with the activation, so that what
        // the installation set can be removed from there.
        Ejecutar_Paso(QStringLiteral("Configurando el Salvapantallas como activo ..."), [] {
            Activar_Salvapantallas();
            Registrar_Desinstalacion();
        });
        if (Marcada(chkEscritorio))
            Ejecutar_Paso(QStringLiteral("Agregando Iconos al Escritorio ..."),
                          [] { Agregar_Iconos(BloqueIconos::Escritorio); });
        if (Marcada(chkinicio))
            Ejecutar_Paso(QStringLiteral("Agregando Iconos al Menu de Inicio ..."),
                          [] { Agregar_Iconos(BloqueIconos::Inicio); });
        if (Marcada(chkprogramas))
            Ejecutar_Paso(QStringLiteral("Agregando Iconos al Menu de Programas ..."),
                          [] { Agregar_Iconos(BloqueIconos::Programas); });
    }
    if (FallosInstalacion.isEmpty())
        lblMain->setText(kCRLF + kCRLF + kCRLF + QStringLiteral("              Proceso Finalizado !!!"));
    else
        lblMain->setText(Texto_Incompleto(iconos));
    lblStatus->setText(QStringLiteral("Pulse [FIN] para Salir."));
    Command1->setText(QStringLiteral("FIN"));
    Command1->setEnabled(true);
}

void Form1::Command4_Click()
{
    QInputDialog caja(this);
    caja.setObjectName(QStringLiteral("InputBox"));
    caja.setWindowTitle(kTituloCaja);
    caja.setLabelText(QStringLiteral("Se instalará en este directorio"));
    caja.setTextValue(lblDirectorio->text());
    caja.setOkButtonText(QStringLiteral("Aceptar"));
    caja.setCancelButtonText(QStringLiteral("Cancelar"));
    const QString respuesta = caja.exec() == QDialog::Accepted ? caja.textValue() : QString();
    if (Tiene_Caracteres_De_Control(respuesta)) {
        QMessageBox aviso(QMessageBox::Warning, kTituloCaja,
                          QStringLiteral("El nombre de la carpeta no puede tener saltos de línea ni otros "
                                         "caracteres de control. Se mantiene la carpeta anterior."),
                          QMessageBox::Ok, this);
        aviso.setObjectName(QStringLiteral("Aviso"));
        aviso.exec();
    } else if (!respuesta.isEmpty()) {
        Opciones.DirectorioArchivos = Carpeta_Tecleada(respuesta);
    }
    Mostrar_Carpeta();
}

void Form1::cmdCancelar_Click()
{
    close();
}

void Form1::Label1_Click()
{
    Alternar(chkinicio);
}
void Form1::Label2_Click()
{
    Alternar(chkEscritorio);
}
void Form1::Label6_Click()
{
    Alternar(chkprogramas);
}

void Form1::reject()
{
    if (cmdCancelar->isVisible() && cmdCancelar->isEnabled())
        cmdCancelar->click();
}

void Form1::closeEvent(QCloseEvent* evento)
{
    // While the options are shown there is no way out but going on, and the installation runs to its end.
    if (clicsCommand1 == 1)
        evento->ignore();
    else
        evento->accept();
}

bool Form1::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonRelease) {
        const auto* raton = static_cast<QMouseEvent*>(evento);
        const auto* etiqueta = qobject_cast<QLabel*>(objeto);
        if (raton->button() == Qt::LeftButton && etiqueta &&
            etiqueta->rect().contains(raton->position().toPoint())) {
            if (etiqueta == Label1)
                Label1_Click();
            else if (etiqueta == Label2)
                Label2_Click();
            else if (etiqueta == Label6)
                Label6_Click();
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// The wizard: its three clicks driven as a user does, with what each one shows and does.
#include "Instalacion.h"

#include "installer/Form1.h"
#include "installer/Instalar.h"
#include "platform/screensaver.h"
#include "platform/system.h"
#include "platform/windowing.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The main message of the final screen after a successful installation: three CRLF line breaks,
// then indented text. It is compared exactly, so the breaks and the leading blanks are part of
// what is checked.
const QString kFinal = QStringLiteral("\r\n\r\n\r\n              Proceso Finalizado !!!");

// Records the status line's text and the main message each time the status line is painted.
class Pintadas : public QObject
{
public:
    // The filter goes on the status label alone, so an entry is taken only when that label
    // repaints. The texts are read at paint time, which shows what the user actually saw on
    // screen, not just what the label was last set to.
    explicit Pintadas(Form1& ventana) : ventana_(ventana) { ventana.lblStatus->installEventFilter(this); }
    std::vector<std::pair<QString, QString>> vistas; // status line, main message

protected:
    // Returning false lets every event go on to the label, so recording never changes what is
    // drawn. A single status text can be painted several times, so the same pair may appear more
    // than once in a row in vistas.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && objeto == ventana_.lblStatus)
            vistas.emplace_back(ventana_.lblStatus->text(), ventana_.lblMain->text());
        return false;
    }

private:
    // Held by reference, so the window must outlive this object. In SegundoClic the window is
    // declared first and is therefore destroyed last.
    Form1& ventana_;
};

class Asistente : public Instalacion
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that entorno and the installer's folder exist before
        // files are put there and the record is written.
        Instalacion::SetUp();
        PonerTodoEnOrigen();
        // An earlier installation recorded its folder, so the wizard proposes a folder of the test.
        Grabar_Registro(Ambito::Maquina, kClaveAbisora, "DirectorioArchivos", Anterior());
    }
    // This path already ends in KVTSS, so the wizard proposes it as it is, as the
    // RecordedFolderEndingInKVTSS case shows.
    QString Anterior() const { return entorno.Raiz() + "/anterior/KVTSS"; }
    std::unique_ptr<Form1> Abrir()
    {
        // The window is shown and the helper waits until it is exposed, so that later clicks, key
        // presses and grab() act on a window that has been painted. EXPECT is used rather than
        // ASSERT because ASSERT cannot return from a function that gives back a value.
        auto ventana = std::make_unique<Form1>();
        ventana->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        return ventana;
    }
    static void Clic(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    // Answers the next input box from inside its own event loop.
    static void Responder(std::function<void(QInputDialog*)> respuesta)
    {
        // A zero-delay timer is queued before the click that opens the box. The click blocks
        // inside the box's own event loop, and the timer fires there. The answer must close the
        // box, or the click never returns. A failed ASSERT leaves only this lambda.
        QTimer::singleShot(0, [respuesta] {
            auto* caja = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(caja, nullptr);
            respuesta(caja);
        });
    }
};

std::vector<QWidget*> Opcionales(Form1& v)
{
    // These are the nine controls of the options screen. They are hidden on the welcome screen and
    // on the final screen. Label5 and the buttons are not among them.
    return {v.Label2,       v.Label1,   v.Label3,        v.lblDirectorio, v.Label6,
            v.chkprogramas, v.Command4, v.chkEscritorio, v.chkinicio};
}

int Px(int twips, double twipsPorPixel)
{
    // Converts twips to pixels, rounded to the nearest pixel. For example, 4560 twips at 15 twips
    // per pixel is 304 pixels, and 3890 twips is 259.33, which rounds to 259.
    return static_cast<int>(std::lround(twips / twipsPorPixel));
}

TEST_F(Asistente, OpensWithTheWelcomeAndTheTiledBackground)
{
    auto ventana = Abrir();
    EXPECT_EQ(ventana->windowTitle(), "Instalando  Abisora");
    EXPECT_EQ(ventana->lblMain->text(),
              "Este programa instalará el Salva Pantallas y lo configurará como activo.");
    EXPECT_EQ(ventana->lblStatus->text(), "Pulse [INSTALAR] para Proceder.");
    EXPECT_EQ(ventana->Command1->text(), "INSTALAR");
    EXPECT_TRUE(ventana->Command1->isDefault());
    EXPECT_TRUE(ventana->cmdCancelar->isVisible());
    EXPECT_EQ(ventana->cmdCancelar->text(), "&Salir");
    EXPECT_EQ(ventana->Label2->text(), "Agregar Iconos al Escritorio    (Recomendado)");
    EXPECT_EQ(ventana->Label6->text(), "Agregar Iconos a Programas   (Recomendado)");
    EXPECT_EQ(ventana->Label5->text(), "El Salvapantallas que nos enseña sobre el mar");
    for (QWidget* control : Opcionales(*ventana))
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();
    for (QCheckBox* casilla : {ventana->chkEscritorio, ventana->chkinicio, ventana->chkprogramas})
        EXPECT_EQ(casilla->checkState(), Qt::Checked);
    // The window's client size is given in twips and converted separately along each axis, because
    // the two axes can have different twips-per-pixel factors.
    EXPECT_EQ(ventana->size(),
              QSize(Px(4560, platform::TwipsPorPixelX()), Px(4140, platform::TwipsPorPixelY())));
    EXPECT_EQ(ventana->lblStatus->geometry(),
              QRect(0, Px(3890, platform::TwipsPorPixelY()), Px(4575, platform::TwipsPorPixelX()),
                    Px(255, platform::TwipsPorPixelY())));

    // Tiles step across by the picture's width less one pixel: where the window shows nothing but
    // the background, the column just left of the second tile is the first tile's last but one.
    const QImage foto = ventana->imgfondo->pixmap().toImage();
    // A null image would make the pixel checks below meaningless, so the test stops here if the
    // background picture is missing.
    ASSERT_FALSE(foto.isNull());
    // The grab is converted to the picture's own format so that pixel() returns values that can be
    // compared directly.
    const QImage vista = ventana->grab().toImage().convertToFormat(foto.format());
    const int y = Px(3000, platform::TwipsPorPixelY());
    // The worked case: with a picture 100 pixels wide the step is 99. Column 98 still comes from
    // the first tile, column 99 shows the second tile's column 0, and column 102 shows its column
    // 3.
    const int paso = foto.width() - 1;
    EXPECT_EQ(vista.pixel(paso - 1, y), foto.pixel(paso - 1, y));
    EXPECT_EQ(vista.pixel(paso, y), foto.pixel(0, y));
    EXPECT_EQ(vista.pixel(paso + 3, y), foto.pixel(3, y));
    // Downward the step is the picture's full height.
    EXPECT_EQ(vista.pixel(3, foto.height() + 2), foto.pixel(3, 2));
}

struct CasoCarpeta
{
    const char* nombre;
    // A null pointer here makes the test record an empty folder.
    const char* guardada; // folder recorded by an earlier installation, relative to the test's folder
    // Relative to the test's folder when a folder was recorded; otherwise relative to
    // platform::CarpetaPrograma().
    const char* propuesta;
};

// googletest prints a parameter with this function, so a failure names the case instead of dumping
// its bytes.
void PrintTo(const CasoCarpeta& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class PrimerClic : public Asistente, public ::testing::WithParamInterface<CasoCarpeta>
{
};

TEST_P(PrimerClic, ShowsTheOptionsWithAFolderEndingInKVTSS)
{
    SOLO_LINUX("expects the Linux installation's paths and outcome; windows/test_instalador.cpp drives the "
               "wizard on Windows");
    const CasoCarpeta& caso = GetParam();
    // This record replaces the one made in SetUp. A null pointer records an empty string, and the
    // wizard then proposes a folder under platform::CarpetaPrograma().
    Grabar_Registro(Ambito::Maquina, kClaveAbisora, "DirectorioArchivos",
                    caso.guardada ? entorno.Raiz() + caso.guardada : QString());
    auto ventana = Abrir();
    Clic(ventana->Command1);
    for (QWidget* control : Opcionales(*ventana))
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    // Once the options are shown, the Salir button is hidden.
    EXPECT_FALSE(ventana->cmdCancelar->isVisible());
    EXPECT_EQ(ventana->lblMain->text(), "La instalacion se realizara con las siguientes opciones:");
    EXPECT_EQ(ventana->Command1->text(), "Siguiente");
    EXPECT_EQ(ventana->lblStatus->text(), "Pulse [Siguiente] para continuar.");
    const QString esperada =
        caso.guardada ? entorno.Raiz() + caso.propuesta : platform::CarpetaPrograma() + caso.propuesta;
    EXPECT_EQ(ventana->lblDirectorio->text(), esperada);
    // Escape does nothing any more, nor does closing the window.
    QTest::keyClick(ventana.get(), Qt::Key_Escape);
    ventana->close();
    EXPECT_TRUE(ventana->isVisible());
}

const CasoCarpeta kCasosCarpeta[] = {
    {"RecordedFolderEndingInKVTSS", "/anterior/KVTSS", "/anterior/KVTSS"},
    {"RecordedFolderGetsKVTSS", "/Programas", "/Programas/KVTSS"},
    {"LowerCaseIsNotEnough", "/Programas/kvtss", "/Programas/kvtss/KVTSS"},
    {"InstallerFolderGetsKVTSS", nullptr, "/KVTSS"},
};

// Test names are taken from nombre. googletest accepts only letters, digits and underscores in
// these names.
INSTANTIATE_TEST_SUITE_P(Form1, PrimerClic, ::testing::ValuesIn(kCasosCarpeta),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoEtiqueta
{
    const char* nombre;
    // Pointers to members let one table row choose which label and which check box of the form are
    // used in a case.
    QLabel* Form1::*etiqueta;
    QCheckBox* Form1::*casilla;
    Qt::CheckState antes;
    Qt::CheckState despues;
};

void PrintTo(const CasoEtiqueta& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Etiqueta : public Asistente, public ::testing::WithParamInterface<CasoEtiqueta>
{
};

TEST_P(Etiqueta, ClickToggleItsCheckBoxAsTheBoxDoes)
{
    const CasoEtiqueta& caso = GetParam();
    auto ventana = Abrir();
    // The first click shows the options, so the labels and boxes are visible and can be clicked.
    Clic(ventana->Command1);
    QCheckBox* casilla = (*ventana).*caso.casilla;
    QCheckBox* otras[] = {ventana->chkEscritorio, ventana->chkinicio, ventana->chkprogramas};
    casilla->setCheckState(caso.antes);
    Clic((*ventana).*caso.etiqueta);
    EXPECT_EQ(casilla->checkState(), caso.despues);
    // Clicking a label must change only its own box. The other two keep the Checked state they
    // start with.
    for (QCheckBox* otra : otras) {
        if (otra != casilla) {
            EXPECT_EQ(otra->checkState(), Qt::Checked) << otra->objectName().toStdString();
        }
    }
    // From Checked, a click on the box gives Unchecked, not PartiallyChecked. So the round trip
    // back to antes is tried only for the two-state cases.
    if (caso.antes != Qt::PartiallyChecked) {
        Clic(casilla);
        EXPECT_EQ(casilla->checkState(), caso.antes);
    }
}

const CasoEtiqueta kCasosEtiqueta[] = {
    {"Label2UnchecksDesktop", &Form1::Label2, &Form1::chkEscritorio, Qt::Checked, Qt::Unchecked},
    {"Label2ChecksDesktop", &Form1::Label2, &Form1::chkEscritorio, Qt::Unchecked, Qt::Checked},
    {"Label1UnchecksStartMenu", &Form1::Label1, &Form1::chkinicio, Qt::Checked, Qt::Unchecked},
    {"Label1ChecksStartMenu", &Form1::Label1, &Form1::chkinicio, Qt::Unchecked, Qt::Checked},
    {"Label6UnchecksPrograms", &Form1::Label6, &Form1::chkprogramas, Qt::Checked, Qt::Unchecked},
    {"Label6ChecksGreyedPrograms", &Form1::Label6, &Form1::chkprogramas, Qt::PartiallyChecked, Qt::Checked},
};

INSTANTIATE_TEST_SUITE_P(Form1, Etiqueta, ::testing::ValuesIn(kCasosEtiqueta),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The second click with a choice of check boxes: the summary, the status line of every step in
// order, and the shortcuts of the chosen blocks only.
struct CasoInstalacion
{
    const char* nombre;
    bool escritorio, inicio, programas;
    // Lines added after the fixed lines for each chosen block. ProgramsOnly adds none.
    QStringList resumen; // lines after the three fixed ones
    QStringList pasos;   // status lines after the three fixed steps
};

void PrintTo(const CasoInstalacion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class SegundoClic : public Asistente, public ::testing::WithParamInterface<CasoInstalacion>
{
};

TEST_P(SegundoClic, InstallsShowingEveryStepBeforeItRuns)
{
    SOLO_LINUX("expects the Linux installation's paths and outcome; windows/test_instalador.cpp drives the "
               "wizard on Windows");
    const CasoInstalacion& caso = GetParam();
    auto ventana = Abrir();
    Clic(ventana->Command1);
    // The boxes are set after the first click, while the options screen is shown, because the
    // second click reads them.
    ventana->chkEscritorio->setChecked(caso.escritorio);
    ventana->chkinicio->setChecked(caso.inicio);
    ventana->chkprogramas->setChecked(caso.programas);
    // The recorder is made just before the second click, so only paints made during the
    // installation are collected.
    Pintadas pintadas(*ventana);
    Clic(ventana->Command1);

    // The summary is joined with CRLF, as the wizard builds it.
    const QString resumen = (QStringList{"Se procederá a:", "* Crear Directorios,", "* Copiar programas",
                                         "* Configurar como SS activo."} +
                             caso.resumen)
                                .join("\r\n");
    const QStringList pasos = QStringList{"Creando Directorios ...", "Copiando Programas ...",
                                          "Configurando el Salvapantallas como activo ..."} +
                              caso.pasos;
    QStringList vistos;
    for (const auto& [estado, principal] : pintadas.vistas) {
        // Paints of other texts, such as the final "Pulse [FIN]" line, are skipped.
        if (!pasos.contains(estado))
            continue;
        // Repeats that follow each other are dropped, so vistos lists each step once, in the order
        // it was first painted. The main message has to be the summary on every paint of a step.
        if (vistos.isEmpty() || vistos.last() != estado)
            vistos << estado;
        EXPECT_EQ(principal, resumen) << estado.toStdString();
    }
    // This checks both that every step was painted before the next one and that no step is
    // missing.
    EXPECT_EQ(vistos, pasos);

    // Each step ran after its status line: the last shortcut block leaves its files.
    EXPECT_TRUE(QFileInfo(Instalado("Halvex.exe")).isFile());
    // Each shortcut file exists only when its box was checked.
    EXPECT_EQ(QFileInfo::exists(entorno.Home() + "/Desktop/Leeme del Abisora.desktop"), caso.escritorio);
    EXPECT_EQ(QFileInfo::exists(entorno.Home() + "/.local/share/applications/Abisora.desktop"), caso.inicio);
    EXPECT_EQ(QFileInfo::exists(entorno.Home() +
                                "/.local/share/applications/KVT - Abisora/Leeme del Abisora.desktop"),
              caso.programas);

    EXPECT_EQ(ventana->lblMain->text(), kFinal);
    EXPECT_EQ(ventana->lblStatus->text(), "Pulse [FIN] para Salir.");
    EXPECT_EQ(ventana->Command1->text(), "FIN");
    EXPECT_TRUE(ventana->Command1->isEnabled());
    for (QWidget* control : Opcionales(*ventana))
        EXPECT_FALSE(control->isVisible()) << control->objectName().toStdString();

    // The FIN button closes the wizard.
    Clic(ventana->Command1);
    EXPECT_FALSE(ventana->isVisible());
}

const CasoInstalacion kCasosInstalacion[] = {
    {"AllThree",
     true,
     true,
     true,
     {"* Crear Iconos en el Escritorio", "* Crear Iconos en el Menu de Inicio"},
     {"Agregando Iconos al Escritorio ...", "Agregando Iconos al Menu de Inicio ...",
      "Agregando Iconos al Menu de Programas ..."}},
    {"None", false, false, false, {}, {}},
    {"DesktopOnly",
     true,
     false,
     false,
     {"* Crear Iconos en el Escritorio"},
     {"Agregando Iconos al Escritorio ..."}},
    {"StartMenuOnly",
     false,
     true,
     false,
     {"* Crear Iconos en el Menu de Inicio"},
     {"Agregando Iconos al Menu de Inicio ..."}},
    {"ProgramsOnly", false, false, true, {}, {"Agregando Iconos al Menu de Programas ..."}},
};

INSTANTIATE_TEST_SUITE_P(Form1, SegundoClic, ::testing::ValuesIn(kCasosInstalacion),
                         [](const auto& info) { return std::string(info.param.nombre); });

// An installation that cannot copy its programs stops before anything points at a missing program, and
// the final screen says what failed and why. "@" in the text stands for the files folder, "#" for the
// system folder; /sys refuses new entries even to the superuser.
struct CasoFallo
{
    const char* nombre;
    // Given the installer's folder and the folder an earlier installation recorded.
    std::function<void(const QString& origen, const QString& anterior)> preparar;
    const char* texto;
    // A null pointer means the test's own system folder, Sistema().
    const char* sistema = nullptr;
    // Why the case holds on Linux only, when it does.
    const char* soloLinux = nullptr;
};

void PrintTo(const CasoFallo& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Fallo : public Asistente, public ::testing::WithParamInterface<CasoFallo>
{
};

TEST_P(Fallo, FinalScreenSaysWhyAndNothingIsActivatedRecordedOrLinked)
{
    const CasoFallo& caso = GetParam();
    // The Linux-only skip applies only when the case gives a reason for it.
    if (caso.soloLinux)
        SOLO_LINUX(caso.soloLinux);
    const QString sistema = caso.sistema ? QString(caso.sistema) : Sistema();
    // The system folder is set before the window opens, so the installation uses it.
    platform::FijarCarpetaSistema(sistema);
    // Runs after SetUp has filled the installer's folder and recorded Anterior(), so a case can
    // remove files or replace the record.
    caso.preparar(Origen(), Anterior());
    auto ventana = Abrir();
    // Two clicks are needed: the first shows the options, the second installs.
    Clic(ventana->Command1);
    Clic(ventana->Command1);
    // The files folder as the installation resolved it, written with the system's separators. It
    // replaces "@" in the expected text.
    const QString carpeta = QDir::toNativeSeparators(platform::RutaLocal(Opciones.DirectorioArchivos));
    EXPECT_EQ(ventana->lblMain->text(),
              QString(caso.texto).replace("@", carpeta).replace("#", sistema).replace("\n", "\r\n"));
    EXPECT_EQ(ventana->lblStatus->text(), "Pulse [FIN] para Salir.");
    EXPECT_EQ(ventana->Command1->text(), "FIN");
    // The message can be copied, to pass it on.
    QTest::keyClick(ventana.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ventana->lblMain->text());
    // In turn: no xscreensaver settings, no screen saver in the system folder, no user record and
    // no shortcuts.
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.xscreensaver"));
    EXPECT_FALSE(QFileInfo::exists(sistema + "/Abisora.scr"));
    EXPECT_FALSE(QFileInfo::exists(platform::UbicacionClave(Ambito::Usuario, kClaveAbisora)));
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/Desktop"));
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.local/share/applications"));
}

const CasoFallo kCasosFallo[] = {
    {"DownloaderMissing",
     [](const QString& origen, const QString&) { QFile::remove(origen + "/Halvex.exe"); },
     "No se completó la instalación.\n"
     "Falta Halvex.exe junto al instalador.\n"
     "No se activó el salvapantallas ni se crearon iconos.\n"
     "Ponga lo que falta junto al instalador y vuelva a instalar."},
    {"ReadmeAndScreenSaverMissing",
     [](const QString& origen, const QString&) {
         // Both files are missing, so both are reported, each on its own line, in the order shown.
         QFile::remove(origen + "/Leeme.txt");
         QFile::remove(origen + "/Abisora.scr");
     },
     "No se completó la instalación.\n"
     "Falta Leeme.txt junto al instalador.\n"
     "Falta Abisora.scr junto al instalador.\n"
     "No se activó el salvapantallas ni se crearon iconos.\n"
     "Ponga lo que falta junto al instalador y vuelva a instalar."},
    {"DownloaderTargetTakenByAFolder",
     [](const QString&, const QString& anterior) {
         // This makes a folder named Halvex.exe, holding a file, at the copy target, so the copy
         // cannot take its place.
         EscribirArchivo(platform::RutaLocal(anterior) + "/Halvex.exe/dentro", "x");
     },
     "No se completó la instalación.\n"
     "No se pudo copiar Halvex.exe en @.\n"
     "No se activó el salvapantallas ni se crearon iconos.\n"
     "Revise la carpeta y vuelva a instalar.",
     nullptr,
     "Windows refuses a file in a folder's place as a lack of rights"},
    {"RefusedSystemFolder", [](const QString&, const QString&) {},
     "No se completó la instalación.\n"
     "Sin permiso para copiar Abisora.scr en #.\n"
     "No se activó el salvapantallas ni se crearon iconos.\n"
     "Vuelva a instalar como administrador.",
     "/sys/abisora-sistema",
     "/sys is Linux's folder that refuses everyone"},
    {"RefusedFilesFolder",
     [](const QString&, const QString&) {
         // This folder already ends in KVTSS, so it is used unchanged and creating it is refused.
         Grabar_Registro(Ambito::Maquina, kClaveAbisora, "DirectorioArchivos", QStringLiteral("/sys/KVTSS"));
     },
     "No se completó la instalación.\n"
     "Sin permiso para crear la carpeta /sys/KVTSS.\n"
     "No se activó el salvapantallas ni se crearon iconos.\n"
     "Elija otra carpeta o vuelva a instalar como administrador.",
     nullptr,
     "/sys is Linux's folder that refuses everyone"},
};

INSTANTIATE_TEST_SUITE_P(Form1, Fallo, ::testing::ValuesIn(kCasosFallo),
                         [](const auto& info) { return std::string(info.param.nombre); });

struct CasoCambiar
{
    const char* nombre;
    std::function<void(QInputDialog*, const QString& raiz)> respuesta;
    // Concatenated to the test's folder as it stands. The separator before KVTSS is the one the
    // installation records.
    const char* instalada; // relative to the test's folder
};

void PrintTo(const CasoCambiar& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Cambiar : public Asistente, public ::testing::WithParamInterface<CasoCambiar>
{
};

TEST_P(Cambiar, InputBoxChangesTheFolderThatIsInstalled)
{
    SOLO_LINUX("expects the Linux installation's paths and outcome; windows/test_instalador.cpp drives the "
               "wizard on Windows");
    const CasoCambiar& caso = GetParam();
    auto ventana = Abrir();
    Clic(ventana->Command1);
    QString titulo, pregunta, propuesta;
    const QString raiz = entorno.Raiz();
    // Queued before the click on Command4, which blocks while the input box is open.
    Responder([&](QInputDialog* caja) {
        titulo = caja->windowTitle();
        pregunta = caja->labelText();
        propuesta = caja->textValue();
        // The box's title, question and proposal are read before the case's answer changes the
        // text.
        caso.respuesta(caja, raiz);
    });
    Clic(ventana->Command4);
    EXPECT_EQ(titulo, "Abisora   -  Instalador");
    EXPECT_EQ(pregunta, "Se instalará en este directorio");
    // The box offers the folder that is proposed on the options screen.
    EXPECT_EQ(propuesta, Anterior());

    Clic(ventana->Command1);
    // Trace: typing raiz + "/otra" records raiz + "/otra\KVTSS". platform::RutaLocal turns that
    // into the path the files are checked at.
    EXPECT_EQ(Opciones.DirectorioArchivos, raiz + caso.instalada);
    const QString instalada = platform::RutaLocal(raiz + caso.instalada);
    EXPECT_TRUE(QFileInfo(instalada + "/Halvex.exe").isFile());
    // Every launcher starts the program in the folder as typed, and nothing was run on the way.
    for (const char* entrada : {"Desktop/Actualizar Abisora.desktop",
                                ".local/share/applications/KVT - Abisora/Actualizar Abisora.desktop"}) {
        // The last word of each launcher's command is the installed program's path.
        EXPECT_EQ(ComandoDeEntrada(entorno.Home() + '/' + entrada).last(), instalada + "/Halvex.exe");
        EXPECT_EQ(ErroresDeValidacion(entorno.Home() + '/' + entrada), "");
    }
    // A "hecho" file in any of these folders would mean that text in the folder name had been run.
    for (const QString& carpeta : {raiz, Origen(), entorno.Home(), QDir::currentPath()})
        EXPECT_FALSE(QFileInfo::exists(carpeta + "/hecho")) << carpeta.toStdString();
}

const CasoCambiar kCasosCambiar[] = {
    {"FolderEndingInKVTSSUsedUnchanged",
     [](QInputDialog* caja, const QString& raiz) {
         caja->setTextValue(raiz + "/otra/KVTSS");
         caja->accept();
     },
     "/otra/KVTSS"},
    {"OtherFolderGetsKVTSS",
     [](QInputDialog* caja, const QString& raiz) {
         caja->setTextValue(raiz + "/otra");
         caja->accept();
     },
     "/otra\\KVTSS"},
    {"EmptyAnswerKeepsTheFolder",
     [](QInputDialog* caja, const QString&) {
         caja->setTextValue({});
         caja->accept();
     },
     "/anterior/KVTSS"},
    {"CancelKeepsTheFolder",
     [](QInputDialog* caja, const QString& raiz) {
         caja->setTextValue(raiz + "/otra");
         caja->reject();
     },
     "/anterior/KVTSS"},
    {"TildeMeansTheHomeFolder",
     [](QInputDialog* caja, const QString&) {
         caja->setTextValue("~/Abisora");
         caja->accept();
     },
     "/home/Abisora\\KVTSS"},
    {"BlanksQuotesAndCommandsAreJustCharacters",
     [](QInputDialog* caja, const QString& raiz) {
         caja->setTextValue(raiz + "/a b \"c\" 'd' $(touch hecho) `touch hecho` 100%");
         caja->accept();
     },
     "/a b \"c\" 'd' $(touch hecho) `touch hecho` 100%\\KVTSS"},
    {"RelativeFolderIsTakenFromTheInstallerFolder",
     [](QInputDialog* caja, const QString&) {
         caja->setTextValue("relativa");
         caja->accept();
     },
     "/origen/relativa\\KVTSS"},
};

INSTANTIATE_TEST_SUITE_P(Form1, Cambiar, ::testing::ValuesIn(kCasosCambiar),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Asistente, LineBreakInTheFolderIsRefusedWithAMessage)
{
    SOLO_LINUX("expects the Linux installation's paths and outcome; windows/test_instalador.cpp drives the "
               "wizard on Windows");
    auto ventana = Abrir();
    Clic(ventana->Command1);
    QString aviso;
    Responder([&](QInputDialog* caja) {
        caja->setTextValue(entorno.Raiz() + "/otra\nlinea");
        // Queued from inside the input box's loop. It fires in the loop of the warning, which the
        // wizard shows after the input box accepts.
        QTimer::singleShot(0, [&] {
            auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(caja, nullptr);
            aviso = caja->text();
            caja->accept();
        });
        caja->accept();
    });
    Clic(ventana->Command4);
    EXPECT_EQ(aviso, "El nombre de la carpeta no puede tener saltos de línea ni otros caracteres de "
                     "control. Se mantiene la carpeta anterior.");
    // Refusing the name leaves both the label and the recorded option at the earlier folder.
    EXPECT_EQ(ventana->lblDirectorio->text(), Anterior());
    EXPECT_EQ(Opciones.DirectorioArchivos, Anterior());
}

// An ordinary user cannot write the machine scope: the installation records its folder in the user's
// own settings, with the system's separators, and the next installer proposes it.
TEST_F(Asistente, UserInstallIsFoundAgainByTheNextInstaller)
{
    SOLO_LINUX("expects the Linux installation's paths and outcome; windows/test_instalador.cpp drives the "
               "wizard on Windows");
    // XDG_CONFIG_DIRS now points below a plain file, where no folder can be made. The test uses
    // this as the case where the machine scope cannot be written.
    EscribirArchivo(entorno.Raiz() + "/no-es-carpeta", "x");
    qputenv("XDG_CONFIG_DIRS", (entorno.Raiz() + "/no-es-carpeta/xdg").toLocal8Bit());
    {
        auto ventana = Abrir();
        Clic(ventana->Command1);
        // With the machine scope moved, no folder is found there, and the wizard proposes the
        // program folder.
        EXPECT_EQ(ventana->lblDirectorio->text(), platform::CarpetaPrograma() + "/KVTSS");
        Responder([&](QInputDialog* caja) {
            caja->setTextValue(entorno.Raiz() + "/mio");
            caja->accept();
        });
        Clic(ventana->Command4);
        Clic(ventana->Command1);
        EXPECT_EQ(ventana->lblMain->text(), kFinal);
    }
    QString guardada;
    // In the user's scope the folder is kept under its own value name.
    EXPECT_TRUE(Leer_Registro(Ambito::Usuario, kClaveAbisora, "DirectorioArchivosUsuario", guardada));
    EXPECT_EQ(guardada, entorno.Raiz() + "/mio/KVTSS");

    // Options are reset so that the second wizard's proposal can only come from the stored record.
    Opciones = RegistroOpciones{};
    auto ventana = Abrir();
    Clic(ventana->Command1);
    EXPECT_EQ(ventana->lblDirectorio->text(), entorno.Raiz() + "/mio/KVTSS");
}

TEST_F(Asistente, SalirBeforeTheFirstClickClosesWithoutInstalling)
{
    auto ventana = Abrir();
    Clic(ventana->cmdCancelar);
    EXPECT_FALSE(ventana->isVisible());
    // Leaving before the first click creates no files folder and writes no screen saver settings.
    EXPECT_FALSE(QFileInfo::exists(platform::RutaLocal(Anterior())));
    EXPECT_FALSE(QFileInfo::exists(entorno.Home() + "/.xscreensaver"));
}

TEST_F(Asistente, EscapeBeforeTheFirstClickClosesWithoutInstalling)
{
    auto ventana = Abrir();
    QTest::keyClick(ventana.get(), Qt::Key_Escape);
    EXPECT_FALSE(ventana->isVisible());
    EXPECT_FALSE(QFileInfo::exists(platform::RutaLocal(Anterior())));
}

} // namespace

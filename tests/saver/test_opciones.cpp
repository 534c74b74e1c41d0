// The options dialog, driven off screen: the settings it shows and stores, the connection controls,
// the keys of the form, the download button, the tesvo list and the preview.
#include "common/Entorno.h"
#include "platform/shell.h"
#include "saver/ListaTesvos.h"
#include "saver/frmFotos.h"
#include "saver/frmSsetup.h"
#include "saver/vSSaver.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Readable values in failure messages.
static void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

namespace {

// One launch that the recording starter installed in SetUp has seen, kept as the program, its
// arguments and its working folder, in the order the starter receives them.
struct Arranque
{
    QString programa;
    QStringList argumentos;
    QString carpeta;
};

// Each test gets a fresh files folder, registered at machine scope, and starts from empty saver
// options. Program launches and page openings are recorded instead of performed, so tests can
// check what the dialog would start or open.
class Dialogo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The download test expects the downloader at this folder joined with "\\Halvex.exe", and
        // the catalogue helpers write here, so the folder is created and registered before any
        // dialog opens.
        carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
        QDir().mkpath(carpeta);
        Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
        // These globals are not fixture members, so they are reset here or a previous test's
        // options, tesvo flag, positions and page list would carry over.
        Opciones = RegistroOpciones{};
        NoHayTesvos = false;
        Posiciones.clear();
        ArchivosHTML.clear();
        // Every launch request is recorded and reported as successful, so nothing real starts and
        // the dialog proceeds as if it had.
        platform::FijarIniciador([this](const QString& p, const QStringList& a, const QString& c) {
            arranques.push_back({p, a, c});
            return true;
        });
        // Page openings are recorded the same way; the preview tests compare this list with the
        // expected full path.
        platform::FijarAbridor([this](const QString& ruta) {
            abiertos.push_back(ruta);
            return true;
        });
    }

    void TearDown() override
    {
        // The QPointer is null once the dialog has destroyed itself on closing, and deleting null
        // does nothing. A dialog still open at the end of a test is freed here.
        delete dialogo.data();
        // The recorders capture this fixture, so empty handlers are put back before it is
        // destroyed; a later launch would otherwise write into freed vectors.
        platform::FijarIniciador({});
        platform::FijarAbridor({});
    }

    void Guardar(const QString& nombre, const QString& texto)
    {
        // Tests store and read values at user scope; the machine scope holds only the files folder
        // set in SetUp.
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
    }
    QString Guardado(const QString& nombre)
    {
        QString texto;
        Leer_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
        return texto;
    }

    // Each call replaces the tracked dialog. A test that opens several in turn (the port box test)
    // must see the previous one closed first.
    frmSsetup* Abrir()
    {
        dialogo = new frmSsetup;
        dialogo->Form_Load();
        return dialogo;
    }
    // A missing child fails the test through EXPECT_NE but still returns null, so callers assert
    // before using it, as the stored value test does.
    template <typename T> T* Control(const QString& nombre)
    {
        T* control = dialogo->findChild<T*>(nombre);
        EXPECT_NE(control, nullptr) << nombre.toStdString();
        return control;
    }
    // True once the dialog has closed and gone.
    bool Cerrado()
    {
        // A dialog that closes with deleteLater is destroyed only when deferred deletes run;
        // flushing them here means "true" requires the dialog to be gone, not merely hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dialogo.isNull();
    }

    // A catalogue whose tesvo 3 has no name; tesvo 4 has a photo on disk, tesvo 2 names a missing one.
    void Catalogo_1_2_4(const QByteArray& ultimo = "4")
    {
        // The catalogue uses CRLF line ends, and "Tibur\xf3n" is the byte form of the name the
        // list test expects to read back as "Tiburón".
        QByteArray ini = "[Principal]\r\n";
        // An empty last number leaves the Ultimo_Tesvo_Cacheado key out entirely; the
        // "TesvosButNoLastNumber" case relies on this.
        if (!ultimo.isEmpty())
            ini += "Ultimo_Tesvo_Cacheado=" + ultimo + "\r\n";
        // Tesvo 4's photo name is relative to its page's folder, which gives
        // carpeta/htmtesvo/indetes1-10/fotos/medusa.png, the file saved below. Tesvo 2's photo
        // falta.jpg is never created.
        ini += "[Tesvo_001]\r\nNombre=Pulpo\r\nArchivoHTML=\\htmtesvo/indetes1-10\\tesvo1.htm\r\n"
               "ArchivoPIC=/pulpo.jpg\r\n"
               "[Tesvo_002]\r\nNombre=Tibur\xf3n\r\nArchivoHTML=\\htmtesvo/indetes1-10\\tesvo2.htm\r\n"
               "ArchivoPIC=falta.jpg\r\n"
               "[Tesvo_003]\r\nArchivoPIC=/sin_titulo.jpg\r\n"
               "[Tesvo_004]\r\nNombre=Medusa\r\nArchivoHTML=\\htmtesvo/indetes1-10\\tesvo004.htm\r\n"
               "ArchivoPIC=fotos/medusa.png\r\n";
        EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"), ini);
        // The 40 x 30 green image is what the preview test checks, by size and by one pixel.
        QImage foto(40, 30, QImage::Format_RGB32);
        foto.fill(Qt::green);
        QDir().mkpath(carpeta + QStringLiteral("/htmtesvo/indetes1-10/fotos"));
        foto.save(carpeta + QStringLiteral("/htmtesvo/indetes1-10/fotos/medusa.png"));
        EscribirArchivo(carpeta + QStringLiteral("/htmtesvo/indetes1-10/tesvo004.htm"), "<h5>Medusa</h5>");
    }

    QStringList Entradas(QComboBox* lista)
    {
        QStringList textos;
        // Texts are collected in list order, so comparisons also check the order of the entries.
        for (int i = 0; i < lista->count(); ++i)
            textos << lista->itemText(i);
        return textos;
    }

    Entorno entorno;
    QString carpeta;
    // A guarded pointer, so the fixture can tell that the dialog deleted itself when closing.
    QPointer<frmSsetup> dialogo;
    std::vector<Arranque> arranques;
    QStringList abiertos;
};

// --- Stored values: what the dialog shows, and what "&Aceptar" stores back ---

struct CasoValor
{
    const char* nombre;
    QString valor;    // the registry value
    QString guardado; // its stored text, or empty for none
    QString control;  // the control that shows it
    QString mostrado; // the list entry shown (empty for an option, which must be selected)
    QString grabado;  // what "&Aceptar" stores
};

// Only the case name is printed, so failure messages name the case instead of dumping every field.
void PrintTo(const CasoValor& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class ValorGuardado : public Dialogo, public ::testing::WithParamInterface<CasoValor>
{
};

// An empty stored text writes nothing, so the dialog sees no value at all, as in
// "SpeedMissingIsNormal". Accepting must then store the normalised number.
TEST_P(ValorGuardado, ShowsTheEntryAndStoresItsNumber)
{
    const CasoValor& caso = GetParam();
    if (!caso.guardado.isEmpty())
        Guardar(caso.valor, caso.guardado);
    Abrir();
    QWidget* control = Control<QWidget>(caso.control);
    ASSERT_NE(control, nullptr);
    // Every case that does not name a list names an option button, so the other branch checks that
    // the option is selected.
    if (auto* lista = qobject_cast<QComboBox*>(control))
        EXPECT_EQ(lista->currentText(), caso.mostrado);
    else
        EXPECT_TRUE(qobject_cast<QRadioButton*>(control)->isChecked());
    QTest::mouseClick(dialogo->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(Cerrado());
    EXPECT_EQ(Guardado(caso.valor), caso.grabado);
}

// Worked values: size 11 lies midway between 10 and 12 and takes the smaller, 10. Size 7 is nearer
// 8 than 5 and becomes 8. Size 72 lies above the list and becomes 20, the largest. Speed 7 is not
// offered and becomes Normal, stored as 10. Background 4 shows the tesvo's own background and is
// stored as 5.
const CasoValor kValores[] = {
    {"SpeedOffered", "VelocMov", "15", "cmbVelocMov", "Rápida", "15"},
    {"SpeedNotOfferedIsNormal", "VelocMov", "7", "cmbVelocMov", "Normal", "10"},
    {"SpeedMissingIsNormal", "VelocMov", "", "cmbVelocMov", "Normal", "10"},
    {"SpeedSlowest", "VelocMov", "1", "cmbVelocMov", "Muy lenta", "1"},
    {"SizeOffered", "SizeLetra", "18", "cmbSizeLetra", "Muy Grande", "18"},
    {"SizeBetweenTwoTakesTheSmaller", "SizeLetra", "11", "cmbSizeLetra", "Pequeña", "10"},
    {"SizeNearerTheLarger", "SizeLetra", "7", "cmbSizeLetra", "Muy Pequeña", "8"},
    {"SizeAboveTheList", "SizeLetra", "72", "cmbSizeLetra", "Gigante", "20"},
    {"SizeNegative", "SizeLetra", "-3", "cmbSizeLetra", "Diminuta", "5"},
    {"BackgroundNothingStoredIsBubbles", "Fondo", "0", "cmbFondo", "Fondo de Burbujas", "1"},
    {"BackgroundTransparent", "Fondo", "2", "cmbFondo", "Transparente", "2"},
    {"BackgroundFourIsTheTesvosOwn", "Fondo", "4", "cmbFondo", "Fondo del Tesvo", "5"},
    {"BackgroundTheTesvosOwn", "Fondo", "5", "cmbFondo", "Fondo del Tesvo", "5"},
    {"BackgroundUnknownIsBubbles", "Fondo", "9", "cmbFondo", "Fondo de Burbujas", "1"},
    {"RotationOne", "Rotacion", "1", "optRotacion(1)", "", "1"},
    {"RotationUnknownIsSeveral", "Rotacion", "4", "optRotacion(0)", "", "0"},
    {"OrderFromLastSeen", "OrdenRotacion", "2", "optOrdenRotacion(2)", "", "2"},
    {"OrderUnknownIsRandom", "OrdenRotacion", "3", "optOrdenRotacion(0)", "", "0"},
    {"ConnectionAsk", "Conectarse_a_Internet", "1", "optConectarse(1)", "", "1"},
    {"ConnectionUnknownIsDial", "Conectarse_a_Internet", "5", "optConectarse(0)", "", "0"},
    {"ConnectionNegativeIsDial", "Conectarse_a_Internet", "-1", "optConectarse(0)", "", "0"},
};

// Test names come from nombre, so each must be unique and made only of identifier characters.
INSTANTIATE_TEST_SUITE_P(Opciones, ValorGuardado, ::testing::ValuesIn(kValores),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Dialogo, AcceptStoresEveryControlToTheUserScope)
{
    Guardar(QStringLiteral("FontName"), QStringLiteral("Courier New"));
    Guardar(QStringLiteral("TesvoActual"), QStringLiteral("6"));
    Catalogo_1_2_4();
    Abrir();
    // Speed index 5 is stored as "25", size index 0 as "5", and background index 2 as "3".
    dialogo->cmbVelocMov->setCurrentIndex(5);
    dialogo->cmbSizeLetra->setCurrentIndex(0);
    dialogo->cmbFondo->setCurrentIndex(2);
    dialogo->optRotacion[1]->click();
    dialogo->optOrdenRotacion[1]->click();
    dialogo->chkHabilitarSonidos->click();
    dialogo->chkAgrandarFotos->click();
    dialogo->chkfondoTile->click();
    dialogo->chkLimpiarFondo->click();
    dialogo->chkUseProxy->click();
    dialogo->optConectarse[2]->click();
    dialogo->txtProxyServer->setText(QStringLiteral("proxy.kvt"));
    dialogo->txtProxyPort->setText(QStringLiteral("8080"));
    QTest::mouseClick(dialogo->cmdOK, Qt::LeftButton);
    ASSERT_TRUE(Cerrado());
    const std::pair<const char*, const char*> esperados[] = {
        {"VelocMov", "25"},
        {"SizeLetra", "5"},
        {"Fondo", "3"},
        {"Rotacion", "1"},
        {"OrdenRotacion", "1"},
        {"HabilitarSonidos", "FALSE"},
        {"AgrandarFotos", "FALSE"},
        {"FondoTile", "FALSE"},
        {"LimpiarFondo", "TRUE"},
        {"Proxy", "TRUE"},
        {"ProxyName", "proxy.kvt"},
        {"ProxyPort", "8080"},
        {"DLArchivos", "TRUE"},
        {"Conectarse_a_Internet", "2"},
        {"FontName", "Courier New"},
        {"TesvoActual", "6"},
        {"TesvoAMostrar", "0"},
    };
    // The key name is streamed into each failure message so the failing setting can be told apart.
    for (const auto& [nombre, valor] : esperados)
        EXPECT_EQ(Guardado(QString::fromLatin1(nombre)), QString::fromUtf8(valor)) << nombre;
}

// Worked values: " 3128x" keeps its leading 3128, "12.5" gives 12, and text with no digits gives
// 0. Values of 40000 and 65535 are kept, while 70000 and 99999 are stored as 32767.
TEST_F(Dialogo, PortBoxStoresItsLeadingNumber)
{
    const std::pair<const char*, const char*> casos[] = {
        {"proxy", "0"},     {"", "0"},          {" 3128x", "3128"}, {"99999", "32767"}, {"12.5", "12"},
        {"40000", "40000"}, {"65535", "65535"}, {"0", "0"},         {"70000", "32767"}};
    // A fresh dialog per case; asserting that it closed makes sure Abrir never replaces a dialog
    // that is still alive.
    for (const auto& [texto, grabado] : casos) {
        Abrir();
        dialogo->txtProxyPort->setText(QString::fromLatin1(texto));
        dialogo->cmdOK->click();
        ASSERT_TRUE(Cerrado());
        EXPECT_EQ(Guardado(QStringLiteral("ProxyPort")), QString::fromLatin1(grabado)) << texto;
    }
}

// --- The connection controls ---

struct CasoConexion
{
    const char* nombre;
    const char* dlArchivos;
    const char* proxy;
    // The download check box follows DLArchivos directly. Each field's comment lists the controls
    // that the test compares with it.
    bool descargaHabilitada; // the proxy check box and the connection options
    bool proxyHabilitado;    // the proxy frame and its fields
};

void PrintTo(const CasoConexion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Conexion : public Dialogo, public ::testing::WithParamInterface<CasoConexion>
{
};

TEST_P(Conexion, EnablesTheControlsByTheStoredFlags)
{
    const CasoConexion& caso = GetParam();
    Guardar(QStringLiteral("DLArchivos"), QString::fromLatin1(caso.dlArchivos));
    Guardar(QStringLiteral("Proxy"), QString::fromLatin1(caso.proxy));
    Abrir();
    EXPECT_EQ(dialogo->ChkBajarTesvos->isChecked(), caso.descargaHabilitada);
    EXPECT_EQ(dialogo->chkUseProxy->isEnabled(), caso.descargaHabilitada);
    EXPECT_EQ(dialogo->Frame8->isEnabled(), caso.descargaHabilitada);
    for (QRadioButton* opcion : dialogo->optConectarse)
        EXPECT_EQ(opcion->isEnabled(), caso.descargaHabilitada);
    // The controls have different types, so each is cast to QWidget* for them to share one
    // initializer list.
    for (QWidget* w : {static_cast<QWidget*>(dialogo->Frame6), static_cast<QWidget*>(dialogo->txtProxyServer),
                       static_cast<QWidget*>(dialogo->txtProxyPort), static_cast<QWidget*>(dialogo->Label2)})
        EXPECT_EQ(w->isEnabled(), caso.proxyHabilitado) << w->objectName().toStdString();
}

// With DLArchivos FALSE, the proxy fields stay disabled even when Proxy is TRUE.
const CasoConexion kConexiones[] = {
    {"DownloadsWithoutProxy", "TRUE", "FALSE", true, false},
    {"DownloadsWithProxy", "TRUE", "TRUE", true, true},
    {"NoDownloadsDisablesAll", "FALSE", "FALSE", false, false},
    {"NoDownloadsDisablesTheProxyToo", "FALSE", "TRUE", false, false},
};

INSTANTIATE_TEST_SUITE_P(Opciones, Conexion, ::testing::ValuesIn(kConexiones),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Dialogo, ProxyCheckBoxAndDownloadCheckBoxSwitchTheFields)
{
    Abrir();
    // The proxy box starts unchecked, so the first click turns it on and enables the server field,
    // and the second click disables the fields again.
    QTest::mouseClick(dialogo->chkUseProxy, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialogo->txtProxyServer->isEnabled());
    QTest::mouseClick(dialogo->chkUseProxy, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialogo->txtProxyPort->isEnabled());
    // Turning downloads off and on again enables the proxy fields although "Usar Proxy" is off.
    dialogo->ChkBajarTesvos->click();
    EXPECT_FALSE(dialogo->optConectarse[1]->isEnabled());
    dialogo->ChkBajarTesvos->click();
    EXPECT_TRUE(dialogo->optConectarse[1]->isEnabled());
    EXPECT_FALSE(dialogo->chkUseProxy->isChecked());
    EXPECT_TRUE(dialogo->txtProxyServer->isEnabled());
}

TEST_F(Dialogo, BackgroundChoiceShowsItsCheckBoxes)
{
    Abrir();
    // Each tuple holds a background index and the expected visibility of the tile and clear check
    // boxes. Index 0 shows both, index 1 neither, and indexes 2 and 3 only the clear box.
    const std::tuple<int, bool, bool> casos[] = {
        {0, true, true}, {1, false, false}, {2, false, true}, {3, false, true}};
    for (const auto& [indice, mosaico, limpiar] : casos) {
        dialogo->cmbFondo->setCurrentIndex(indice);
        EXPECT_EQ(dialogo->chkfondoTile->isVisible(), mosaico) << indice;
        EXPECT_EQ(dialogo->chkLimpiarFondo->isVisible(), limpiar) << indice;
    }
}

// --- Keys, closing and the download button ---

TEST_F(Dialogo, QuestionMarkOpensTheAboutBoxOnceAndStillReachesTheControl)
{
    SOLO_LINUX("Windows shows its own about box (ShellAboutA), which is no Qt window to find");
    // Proxy TRUE enables the server field, so it can take focus and receive the typed character.
    Guardar(QStringLiteral("Proxy"), QStringLiteral("TRUE"));
    Abrir();
    dialogo->txtProxyServer->setFocus();
    QStringList cajas;
    // The timer checks the top-level windows every 20 ms, records each visible box's text and
    // accepts it, so the test continues whether or not the box waits for an answer.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* caja = qobject_cast<QMessageBox*>(w); caja && caja->isVisible()) {
                // The box must belong to the dialog, not stand on its own.
                EXPECT_EQ(caja->parentWidget(), dialogo.data());
                cajas << caja->text() + QLatin1Char('|') + caja->informativeText();
                caja->accept();
            }
    });
    vigia.start(20);
    QTest::keyClick(dialogo->txtProxyServer, '?');
    QTest::qWait(300);
    ASSERT_EQ(cajas.size(), 1);
    EXPECT_TRUE(cajas[0].contains(QStringLiteral("Abisora - Screen Saver...")));
    EXPECT_TRUE(cajas[0].contains(QStringLiteral("No se puede defender lo que no se ama")));
    // The same key both opens the box and still reaches the focused field, which ends up holding
    // "?".
    EXPECT_EQ(dialogo->txtProxyServer->text(), QStringLiteral("?"));
    // A key that its control does not use passes on to the form without opening a second box.
    QTest::keyClick(dialogo->chkAgrandarFotos, '?');
    QTest::qWait(300);
    EXPECT_EQ(cajas.size(), 2);
    EXPECT_FALSE(Cerrado());
}

struct CasoCierre
{
    const char* nombre;
    // The way the dialog is closed. The graba field tells whether that way stores the settings.
    std::function<void(frmSsetup*)> cerrar;
    bool graba;
};

void PrintTo(const CasoCierre& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Cierre : public Dialogo, public ::testing::WithParamInterface<CasoCierre>
{
};

// Speed index 3 must be stored as "15" on accept, the same text that shows "Rápida" in the stored
// value cases. No way of closing may launch a program.
TEST_P(Cierre, ClosesAndStoresOnlyWhenAccepted)
{
    Abrir();
    dialogo->cmbVelocMov->setCurrentIndex(3);
    dialogo->txtProxyServer->setFocus();
    GetParam().cerrar(dialogo);
    ASSERT_TRUE(Cerrado());
    // A cancelled dialog stores nothing, so the read returns an empty text.
    EXPECT_EQ(Guardado(QStringLiteral("VelocMov")), GetParam().graba ? QStringLiteral("15") : QString());
    EXPECT_TRUE(arranques.empty());
}

// Enter on the speed list accepts, but Enter on a focused Cancel button cancels. Escape is sent to
// a text field to show that it cancels from there too.
const CasoCierre kCierres[] = {
    {"EnterAccepts", [](frmSsetup* d) { QTest::keyClick(d->cmbVelocMov, Qt::Key_Return); }, true},
    {"AcceptButton", [](frmSsetup* d) { QTest::mouseClick(d->cmdOK, Qt::LeftButton); }, true},
    {"EscapeCancels", [](frmSsetup* d) { QTest::keyClick(d->txtProxyServer, Qt::Key_Escape); }, false},
    {"CancelButton", [](frmSsetup* d) { QTest::mouseClick(d->cmdCancelar, Qt::LeftButton); }, false},
    {"EnterOnCancelButton",
     [](frmSsetup* d) {
         d->cmdCancelar->setFocus();
         QTest::keyClick(d->cmdCancelar, Qt::Key_Return);
     },
     false},
    {"CloseBox", [](frmSsetup* d) { d->close(); }, false},
};

INSTANTIATE_TEST_SUITE_P(Opciones, Cierre, ::testing::ValuesIn(kCierres),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Both the speed change and the download box change are left unstored. The button closes the
// dialog and starts the downloader once, with "/c" and "/x", in the files folder.
TEST_F(Dialogo, DownloadNowStartsTheDownloaderAndStoresNothing)
{
    Abrir();
    dialogo->cmbVelocMov->setCurrentIndex(0);
    dialogo->ChkBajarTesvos->click();
    QTest::mouseClick(dialogo->cmdBajarAhora, Qt::LeftButton);
    ASSERT_TRUE(Cerrado());
    ASSERT_EQ(arranques.size(), 1u);
    // The program path is joined to the folder with a backslash, whatever the platform's own
    // separator.
    EXPECT_EQ(arranques[0].programa, carpeta + QStringLiteral("\\Halvex.exe"));
    EXPECT_EQ(arranques[0].argumentos, QStringList({QStringLiteral("/c"), QStringLiteral("/x")}));
    EXPECT_EQ(arranques[0].carpeta, carpeta);
    EXPECT_EQ(Guardado(QStringLiteral("VelocMov")), QString());
    EXPECT_EQ(Guardado(QStringLiteral("DLArchivos")), QString());
}

// The dialog tells the user to press the blue button: its face is drawn light blue whatever the
// application's style (a platform's own style may draw every button alike).
TEST_F(Dialogo, DownloadButtonFaceIsBlue)
{
    Abrir();
    // The button is rendered to an image. A pixel counts as blue when its blue value exceeds 230
    // and is at least 15 above both red and green; more than a third of the face must count. For
    // example, a 90 x 30 button needs over 900 such pixels.
    const QImage cara = dialogo->cmdBajarAhora->grab().toImage();
    ASSERT_FALSE(cara.isNull());
    int azules = 0;
    for (int y = 0; y < cara.height(); ++y) {
        for (int x = 0; x < cara.width(); ++x) {
            const QColor c = cara.pixelColor(x, y);
            azules += c.blue() > 230 && c.blue() - c.red() >= 15 && c.blue() - c.green() >= 15 ? 1 : 0;
        }
    }
    EXPECT_GT(azules, cara.width() * cara.height() / 3);
}

// Every check box and option shows its whole caption: one wider than its designed box, as text
// measured on a scaled screen or in another face may be, gets the room its frame and row leave it.
TEST_F(Dialogo, EveryCaptionIsWhole)
{
    SOLO_LINUX("under Wine the offscreen platform measures this face about twice as wide as the windows "
               "platform draws it, so its measure says nothing of the dialog a user sees");
    Abrir();
    int botones = 0;
    // Only check boxes and option buttons are measured; push buttons and every other button type
    // are skipped.
    for (QAbstractButton* boton : dialogo->findChildren<QAbstractButton*>()) {
        const bool opcion = qobject_cast<QRadioButton*>(boton) != nullptr;
        if (!opcion && !qobject_cast<QCheckBox*>(boton))
            continue;
        ++botones;
        // The option is filled from the button itself, so the style returns the content area it
        // leaves for that button's caption. The caption's width in the button's font must fit
        // inside that area.
        QStyleOptionButton estilo;
        estilo.initFrom(boton);
        estilo.text = boton->text();
        const int lugar =
            boton->style()
                ->subElementRect(opcion ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                 &estilo, boton)
                .width();
        EXPECT_LE(boton->fontMetrics().horizontalAdvance(boton->text()), lugar)
            << boton->objectName().toStdString() << ": \"" << boton->text().toStdString() << '"';
    }
    // The count guards against a search that finds nothing and so checks nothing.
    EXPECT_GE(botones, 12);
}

// --- The tesvo list ---

TEST_F(Dialogo, ListsTheNamedTesvosInNumberOrder)
{
    // Unnamed tesvo 3 is left out of the list. Each listed entry shows its number padded as "  1 )
    // - ", and Label4 counts the three listed tesvos.
    Catalogo_1_2_4();
    Abrir();
    EXPECT_EQ(Entradas(dialogo->cmbTesvos),
              QStringList({QStringLiteral("Todos los Tesvos"), QStringLiteral("  1 ) - Pulpo"),
                           QStringLiteral("  2 ) - Tiburón"), QStringLiteral("  4 ) - Medusa")}));
    EXPECT_EQ(dialogo->Label4->text(), QStringLiteral("3"));
    EXPECT_TRUE(dialogo->cmbTesvos->isVisible());
    EXPECT_FALSE(dialogo->lblNOHAY->isVisible());
    // The loading state is gone; everything else shows.
    for (QWidget* w : {static_cast<QWidget*>(dialogo->lblDL1), static_cast<QWidget*>(dialogo->shpDL1Fgnd),
                       static_cast<QWidget*>(dialogo->shpDL1Bgnd), static_cast<QWidget*>(dialogo->Image2)})
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    for (QWidget* w : {static_cast<QWidget*>(dialogo->Frame1), static_cast<QWidget*>(dialogo->Frame2),
                       static_cast<QWidget*>(dialogo->Image1), static_cast<QWidget*>(dialogo->cmdBajarAhora),
                       static_cast<QWidget*>(dialogo->Frame7), static_cast<QWidget*>(dialogo->cmdOK)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
}

struct CasoSeleccion
{
    const char* nombre;
    // The stored TesvoAMostrar text. Seleccion is the list index expected to be selected, and
    // rotacionHabilitada whether the rotation options stay enabled.
    const char* tesvoAMostrar;
    int seleccion;
    bool rotacionHabilitada;
};

void PrintTo(const CasoSeleccion& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class Seleccion : public Dialogo, public ::testing::WithParamInterface<CasoSeleccion>
{
};

// Because tesvo 3 is missing from the list, tesvo 4 sits at index 3. A number that selects nothing
// falls back to index 0 and is stored back as 0; "12" becomes 0.
TEST_P(Seleccion, SelectsTheStoredTesvoAndStoresTheSelection)
{
    const CasoSeleccion& caso = GetParam();
    Catalogo_1_2_4();
    Guardar(QStringLiteral("TesvoAMostrar"), QString::fromLatin1(caso.tesvoAMostrar));
    Abrir();
    EXPECT_EQ(dialogo->cmbTesvos->currentIndex(), caso.seleccion);
    // The rotation frames show after loading in any case; a chosen tesvo leaves their options off.
    EXPECT_TRUE(dialogo->Frame1->isVisible());
    EXPECT_EQ(dialogo->optRotacion[0]->isEnabled(), caso.rotacionHabilitada);
    EXPECT_EQ(dialogo->optOrdenRotacion[2]->isEnabled(), caso.rotacionHabilitada);
    dialogo->cmdOK->click();
    ASSERT_TRUE(Cerrado());
    EXPECT_EQ(Guardado(QStringLiteral("TesvoAMostrar")),
              QString::number(caso.seleccion == 0 ? 0 : QString::fromLatin1(caso.tesvoAMostrar).toInt()));
}

const CasoSeleccion kSelecciones[] = {
    {"LastEntry", "4", 3, false},
    {"UnnamedTesvoSelectsAll", "3", 0, true},
    {"AllTesvos", "0", 0, true},
    {"NumberAboveTheCatalogue", "12", 0, true},
};

INSTANTIATE_TEST_SUITE_P(Opciones, Seleccion, ::testing::ValuesIn(kSelecciones),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Whenever the catalogue lists no tesvo, the dialog says how to get some instead of an empty list, and
// "&Aceptar" keeps the chosen tesvo.
struct CasoSinTesvos
{
    // The catalogo field is written verbatim when non-empty. An empty text builds the 1, 2 and 4
    // catalogue with the ultimo field as its last number.
    const char* nombre;
    // The catalogue file; null: none.
    const char* catalogo;
    // The last cached number over the catalogue of tesvos 1, 2 and 4 (when catalogo is empty).
    QByteArray ultimo = {};
};

void PrintTo(const CasoSinTesvos& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class SinTesvos : public Dialogo, public ::testing::WithParamInterface<CasoSinTesvos>
{
};

TEST_P(SinTesvos, ExplainsHowToGetTesvosAndKeepsTheChosenTesvo)
{
    const CasoSinTesvos& caso = GetParam();
    // Three cases: a non-empty text is written as the catalogue, an empty text uses
    // Catalogo_1_2_4, and null writes no file.
    if (caso.catalogo && *caso.catalogo)
        EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"), caso.catalogo);
    else if (caso.catalogo)
        Catalogo_1_2_4(caso.ultimo);
    // Tesvo 4 is stored before opening, and accepting must keep it although no list is shown to
    // choose from.
    Guardar(QStringLiteral("TesvoAMostrar"), QStringLiteral("4"));
    Abrir();
    EXPECT_TRUE(dialogo->lblNOHAY->isVisible());
    EXPECT_EQ(dialogo->lblNOHAY->text(), QStringLiteral("No hay Tesvos en este Equipo!!!\r\n"
                                                        "Pulse el botón AZUL para bajarlos ahora\r\n"
                                                        "o configure las opciones para que se bajen "
                                                        "automáticamente en el futuro."));
    EXPECT_EQ(dialogo->Label4->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialogo->cmbTesvos->isVisible());
    EXPECT_FALSE(dialogo->Frame1->isVisible());
    EXPECT_FALSE(dialogo->Frame2->isVisible());
    EXPECT_TRUE(dialogo->cmdBajarAhora->isVisible());
    dialogo->cmdOK->click();
    ASSERT_TRUE(Cerrado());
    EXPECT_EQ(Guardado(QStringLiteral("TesvoAMostrar")), QStringLiteral("4"));
}

// Tesvos present in the file still count as none when the last number is missing, negative or
// unreadable. A catalogue whose only tesvo has no name lists nothing either.
const CasoSinTesvos kSinTesvos[] = {
    {"NoCatalogue", nullptr},
    // What a run that could not reach the site leaves.
    {"CatalogueOfAFruitlessRun", "[Principal]\r\nUltimo_Tesvo_Cacheado=0\r\nUltimo_DL_Inutil=16/12/2026\r\n"},
    {"CatalogueWithoutSections", "[Principal]\r\n"},
    {"TesvosButNoLastNumber", "", ""},
    {"TesvosButANegativeLastNumber", "", "-5"},
    {"TesvosButAnUnreadableLastNumber", "", "muchos"},
    {"OnlyAnUnnamedTesvo", "[Principal]\r\nUltimo_Tesvo_Cacheado=1\r\n[Tesvo_001]\r\nArchivoPIC=/a.jpg\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Opciones, SinTesvos, ::testing::ValuesIn(kSinTesvos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// --- Preview and page ---

TEST_F(Dialogo, SelectingATesvoPreviewsItsPhotoAndHidesTheRotation)
{
    Catalogo_1_2_4();
    Abrir();
    dialogo->cmbTesvos->setCurrentIndex(3);
    EXPECT_EQ(dialogo->CarpetaPagina, QStringLiteral("\\htmtesvo/indetes1-10\\"));
    EXPECT_FALSE(dialogo->Frame1->isVisible());
    EXPECT_FALSE(dialogo->Frame2->isVisible());
    EXPECT_FALSE(dialogo->optRotacion[1]->isEnabled());
    const QImage vista = dialogo->Image1->Picture();
    ASSERT_EQ(vista.size(), QSize(40, 30));
    EXPECT_EQ(vista.pixelColor(10, 10), QColor(Qt::green));
    // A missing photo shows the author's picture.
    dialogo->cmbTesvos->setCurrentIndex(2);
    EXPECT_EQ(dialogo->Image1->Picture(), frmFotos::Instancia()->imgfulvo->Picture());
    dialogo->cmbTesvos->setCurrentIndex(0);
    EXPECT_EQ(dialogo->Image1->Picture(), frmFotos::Instancia()->imgLogoKVT->Picture());
    EXPECT_TRUE(dialogo->Frame1->isVisible());
    EXPECT_TRUE(dialogo->optRotacion[1]->isEnabled());
}

TEST_F(Dialogo, DoubleClickOnThePreviewOpensTheSelectedPage)
{
    Catalogo_1_2_4();
    Abrir();
    // Before any tesvo is chosen, a double click opens nothing.
    QTest::mouseDClick(dialogo->Image1, Qt::LeftButton);
    EXPECT_TRUE(abiertos.isEmpty());
    dialogo->cmbTesvos->setCurrentIndex(3);
    QTest::mouseDClick(dialogo->Image1, Qt::LeftButton);
    // The page path is the files folder joined with ArchivoHTML exactly as written, mixed
    // separators included.
    EXPECT_EQ(abiertos, QStringList({carpeta + QStringLiteral("\\htmtesvo/indetes1-10\\tesvo004.htm")}));
}

// A photo or a page that a catalogue entry names outside the files folder (by climbing, or through a
// link planted in it) is neither previewed nor opened.
TEST_F(Dialogo, PhotosAndPagesOutsideTheFilesFolderAreNotRead)
{
    // Tesvo 1's page climbs out of the folder with "..". Tesvo 2's photo is a link inside the
    // folder pointing out of it. Tesvo 3's page and photo lie under a linked folder. Each must
    // preview imgfulvo and open nothing.
    const QString fuera = entorno.Raiz() + QStringLiteral("/fuera");
    QImage rojo(40, 30, QImage::Format_RGB32);
    rojo.fill(Qt::red);
    QDir().mkpath(fuera);
    rojo.save(fuera + QStringLiteral("/x.png"));
    EscribirArchivo(fuera + QStringLiteral("/p.htm"), "<h5>Fuera</h5>");
    QDir().mkpath(carpeta + QStringLiteral("/htmtesvo"));
    QFile::link(fuera + QStringLiteral("/x.png"), carpeta + QStringLiteral("/htmtesvo/enlace.png"));
    QFile::link(fuera, carpeta + QStringLiteral("/htmtesvo/otra"));
    EscribirArchivo(carpeta + QStringLiteral("/Abisora.ini"),
                    "[Principal]\r\nUltimo_Tesvo_Cacheado=3\r\n"
                    "[Tesvo_001]\r\nNombre=Uno\r\nArchivoHTML=\\htmtesvo\\..\\..\\fuera\\p.htm\r\n"
                    "ArchivoPIC=x.png\r\n"
                    "[Tesvo_002]\r\nNombre=Dos\r\nArchivoHTML=\\htmtesvo\\p.htm\r\n"
                    "ArchivoPIC=enlace.png\r\n"
                    "[Tesvo_003]\r\nNombre=Tres\r\nArchivoHTML=\\htmtesvo\\otra\\p.htm\r\n"
                    "ArchivoPIC=x.png\r\n");
    Abrir();
    // Each entry is selected and double-clicked, so the one empty check afterwards covers all
    // three pages.
    for (int entrada = 1; entrada <= 3; ++entrada) {
        dialogo->cmbTesvos->setCurrentIndex(entrada);
        EXPECT_EQ(dialogo->Image1->Picture(), frmFotos::Instancia()->imgfulvo->Picture()) << entrada;
        QTest::mouseDClick(dialogo->Image1, Qt::LeftButton);
    }
    EXPECT_TRUE(abiertos.isEmpty());
}

} // namespace

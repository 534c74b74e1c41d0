// The downloader's window: the keys, the closing box and its caption, the four run buttons, leaving
// during a run, the connection report and the about box.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/CorridaOculta.h"
#include "downloader/Corridas.h"
#include "downloader/frmMain.h"
#include "platform/internet.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class Ventana : public ::testing::Test
{
protected:
    Ventana() : prueba(QString())
    {
        for (int n : {1, 2})
            prueba.EnSitio(Grupo(n) + QStringLiteral("/tesvo%1.htm").arg(n),
                           HtmlTesvo(QStringLiteral("Tesvo %1").arg(n), {}));
        ventana.show();
    }
    void Tecla(Qt::Key tecla, QChar texto = {})
    {
        QWidget* destino = ventana.focusWidget() ? ventana.focusWidget() : &ventana;
        if (texto.isNull())
            QTest::keyClick(destino, tecla);
        else
            QTest::keyClick(destino, texto.toLatin1());
    }
    QString Principal(const QString& clave) { return prueba.ValorCatalogo(Catalogo::Principal, clave); }
    // Answers the next modal box and returns its texts (title, then text).
    QStringList Responder()
    {
        auto textos = std::make_shared<QStringList>();
        QTimer::singleShot(50, [textos] {
            if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *textos << caja->windowTitle() << caja->text() << caja->informativeText();
                caja->accept();
            }
        });
        pendiente_ = textos;
        return {};
    }
    QStringList Respuesta() const { return *pendiente_; }

    PruebaDescargador prueba;
    frmMain ventana;
    std::shared_ptr<QStringList> pendiente_;
};

TEST_F(Ventana, DesignCaptionNamesTheSiteHost)
{
    EXPECT_EQ(ventana.windowTitle(), "Bajar Tesvos desde 127.0.0.1 ");
    EXPECT_TRUE(ventana.chkCerrar->isChecked());
    for (QPushButton* boton : {ventana.Command1, ventana.Command2, ventana.Command3, ventana.Command4})
        EXPECT_TRUE(boton->isEnabled());
}

TEST_F(Ventana, EnterStartsTheNewTesvosRunAndTheWindowStaysWhenTheBoxIsClear)
{
    ventana.chkCerrar->setFocus();
    ventana.Label3_Click();
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "2");
    EXPECT_EQ(ventana.lblDL2->text(), "Bajando tesvo 7 de 7");
    EXPECT_FALSE(ventana.Terminado());
    EXPECT_TRUE(ventana.isVisible());
    for (QPushButton* boton : {ventana.Command1, ventana.Command2, ventana.Command3, ventana.Command4})
        EXPECT_TRUE(boton->isEnabled());
}

TEST_F(Ventana, EnterPressesTheFocusedButton)
{
    ventana.chkCerrar->setChecked(false);
    ventana.Command2->setFocus();
    Tecla(Qt::Key_Enter);
    // The incomplete-files run with no catalogue tries nothing and records the start and the count.
    EXPECT_EQ(Principal(Catalogo::InicioDL), "15/03/2024");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "0");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "");
    EXPECT_TRUE(prueba.Pedidos().empty());
}

TEST_F(Ventana, CheckedBoxEndsTheProgramAfterARunWithButtonsStillOff)
{
    ventana.Command1->click();
    EXPECT_TRUE(ventana.Terminado());
    EXPECT_FALSE(ventana.Command1->isEnabled());
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "2");
}

TEST_F(Ventana, ReviewButtonFetchesNothingAndRestoresTheMode)
{
    ventana.chkCerrar->setChecked(false);
    EscribirArchivo(prueba.EnArchivos(Grupo(1) + QStringLiteral("/tesvo001.htm")),
                    HtmlTesvo(QStringLiteral("Del disco"), {}));
    ventana.Command4->click();
    EXPECT_FALSE(SoloRevisar);
    EXPECT_TRUE(prueba.Pedidos().empty());
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "1");
    EXPECT_EQ(ventana.lblDL2->text(), "Bajando tesvo 100 de 100");
}

TEST_F(Ventana, EscapeLeavesAndHangsUp)
{
    Marcado = true;
    Tecla(Qt::Key_Escape);
    EXPECT_TRUE(Cancelado);
    EXPECT_TRUE(ventana.Terminado());
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 1);
    EXPECT_TRUE(prueba.Pedidos().empty());
}

TEST_F(Ventana, LabelTogglesTheBoxEvenWhileItIsDisabled)
{
    ventana.chkCerrar->setEnabled(false);
    QTest::mouseClick(ventana.Label3, Qt::LeftButton);
    EXPECT_FALSE(ventana.chkCerrar->isChecked());
    QTest::mouseClick(ventana.Label3, Qt::LeftButton);
    EXPECT_TRUE(ventana.chkCerrar->isChecked());
}

// Leaving during a run: the window goes at once, the fetch in flight stops without leaving a file, the
// run records the count and the dates and the program ends, even when the server never answers.
TEST_F(Ventana, LeavingDuringAFetchThatNeverEndsStopsItAtOnce)
{
    prueba.EnSitio(Grupo(1) + QStringLiteral("/tesvo1.htm"),
                   HtmlTesvo(QStringLiteral("Uno"), {QStringLiteral("foto1.jpg")}));
    prueba.EnSitio(Grupo(1) + QStringLiteral("/foto1.jpg"), QByteArray(5000, 'j'));
    prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(1)).toStdString() + "/foto1.jpg", Falla::Detenida);
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    ajustes.segundosSinDatos = 120;
    platform::FijarAjustesDescarga(ajustes);
    Marcado = true;
    ventana.chkCerrar->setChecked(false);

    QElapsedTimer reloj;
    bool ocultaAlSalir = false;
    QTimer::singleShot(500, [&] {
        reloj.start();
        QTest::keyClick(ventana.focusWidget() ? ventana.focusWidget() : &ventana, Qt::Key_Escape);
        ocultaAlSalir = !ventana.isVisible();
    });
    ventana.Command1->click();
    const qint64 tardanza = reloj.elapsed();

    EXPECT_TRUE(ocultaAlSalir);
    EXPECT_LT(tardanza, 1000);
    EXPECT_TRUE(ventana.Terminado());
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 1);
    // The page came, its picture did not; no partial file is left.
    EXPECT_EQ(ArchivosBajo(prueba.archivos),
              (QStringList{QStringLiteral("Abisora.ini"), Grupo(1) + QStringLiteral("/tesvo1.htm")}));
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_001"), Catalogo::FaltanArchivos), "V");
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "1");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "1");
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Exitoso), "15/03/2024");
}

// While a fetch waits on a silent server the window still answers: "?" shows the about box and the
// label toggles the closing box.
TEST_F(Ventana, WindowAnswersDuringAFetch)
{
    SOLO_LINUX("under Wine offscreen the box is not the active modal widget when the case looks for it; not "
               "yet found why");
    prueba.servidor->PonerFalla((QLatin1Char('/') + Grupo(1)).toStdString() + "/tesvo1.htm", Falla::Detenida);
    platform::AjustesDescarga ajustes = platform::AjustesDescargaActuales();
    ajustes.segundosSinDatos = 120;
    platform::FijarAjustesDescarga(ajustes);
    ventana.chkCerrar->setChecked(true);

    bool caja = false;
    QTimer::singleShot(400, [&] {
        QTimer::singleShot(100, [&] {
            if (auto* abierta = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                caja = true;
                abierta->reject();
            }
            QTest::mouseClick(ventana.Label3, Qt::LeftButton);
            ventana.cmdExit->click();
        });
        QTest::keyClick(ventana.focusWidget() ? ventana.focusWidget() : &ventana, '?');
    });
    ventana.Command1->click();
    EXPECT_TRUE(caja);
    EXPECT_FALSE(ventana.chkCerrar->isChecked());
    EXPECT_TRUE(ventana.Terminado());
    EXPECT_EQ(ArchivosBajo(prueba.archivos), QStringList{QStringLiteral("Abisora.ini")});
    EXPECT_EQ(Principal(Catalogo::Ultimo_DL_Inutil), "15/03/2024");
}

// The lower progress row tells a shown window's user how the run ended; the dates are those of a
// run that found something or of a fruitless one. With the closing box checked, as in a fresh window,
// a run that reached the site and stored what came closes the window; one that did not keeps it open
// to say why, with the buttons back; the text fits the row whole.
enum class Falla
{
    Ninguna,
    ServidorParado,
    Falsa // every fetch ends as CasoFin::falsa says
};
struct CasoFin
{
    const char* nombre;
    int tesvos; // tesvos 1.. on the site
    Falla falla;
    const char* texto;
    const char* fecha; // the date key written
    platform::ResultadoDescarga falsa = platform::ResultadoDescarga::Completa;
};
void PrintTo(const CasoFin& caso, std::ostream* os)
{
    *os << caso.nombre;
}
class FinDeCorrida : public ::testing::TestWithParam<CasoFin>
{
};

TEST_P(FinDeCorrida, LowerRowTellsHowTheRunEndedAndAFailureKeepsTheWindow)
{
    const CasoFin& caso = GetParam();
    PruebaDescargador prueba{QString()};
    for (int n = 1; n <= caso.tesvos; ++n)
        prueba.EnSitio(Grupo(n) + QStringLiteral("/tesvo%1.htm").arg(n), HtmlTesvo(QStringLiteral("T"), {}));
    if (caso.falla == Falla::ServidorParado)
        prueba.servidor->Detener();
    if (caso.falla == Falla::Falsa) {
        prueba.internet.descargasReales = false;
        prueba.internet.fallaFalsa = caso.falsa;
    }
    frmMain ventana;
    ventana.show();
    ASSERT_TRUE(ventana.chkCerrar->isChecked());
    ventana.Command1->click();
    EXPECT_EQ(ventana.lblDL1->text(), QString::fromUtf8(caso.texto));
    // Under Wine the offscreen platform measures the face far wider than the windows platform draws
    // it, so the widths are checked in the Linux run, with the faces the window is laid out for.
    if (!EnWindows()) {
        EXPECT_LE(ventana.lblDL1->fontMetrics().horizontalAdvance(ventana.lblDL1->text()),
                  ventana.lblDL1->width() - 4);
    }
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, QLatin1String(caso.fecha)), "15/03/2024");
    const bool falla = caso.falla != Falla::Ninguna;
    EXPECT_EQ(ventana.Terminado(), !falla);
    EXPECT_EQ(ventana.isVisible(), falla);
    for (QPushButton* boton : {ventana.Command1, ventana.Command2, ventana.Command3, ventana.Command4})
        EXPECT_EQ(boton->isEnabled(), falla) << boton->objectName().toStdString();
}

const CasoFin kFines[] = {
    {"NewTesvos", 3, Falla::Ninguna, "3 tesvos nuevos", "Ultimo_DL_Exitoso"},
    {"OneNewTesvo", 1, Falla::Ninguna, "1 tesvo nuevo", "Ultimo_DL_Exitoso"},
    {"NothingNew", 0, Falla::Ninguna, "No hay tesvos nuevos", "Ultimo_DL_Inutil"},
    {"SiteDown", 2, Falla::ServidorParado, "Sin conexión con el sitio", "Ultimo_DL_Inutil"},
    {"NothingCanBeStored", 2, Falla::Falsa, "No hay espacio en el disco", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::ErrorEscritura},
    {"CertificateNotTrusted", 2, Falla::Falsa, "Certificado del sitio no confiable", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::CertificadoNoConfiable},
    {"CertificateExpired", 2, Falla::Falsa, "Certificado del sitio vencido", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::CertificadoVencido},
    {"CertificateOfAnotherHost", 2, Falla::Falsa, "Certificado de otro sitio", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::CertificadoDeOtroSitio},
    {"ProxyAsksForAPassword", 2, Falla::Falsa, "El proxy pide usuario y clave", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::ProxyPideClave},
    {"RedirectLoop", 2, Falla::Falsa, "Demasiadas redirecciones", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::DemasiadasRedirecciones},
    {"RedirectToAnotherProtocol", 2, Falla::Falsa, "Redirección a otro protocolo", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::RedireccionNoWeb},
    {"RedirectToHttp", 2, Falla::Falsa, "Redirección a HTTP rechazada", "Ultimo_DL_Inutil",
     platform::ResultadoDescarga::RedireccionAHttp},
};
INSTANTIATE_TEST_SUITE_P(Ventana, FinDeCorrida, ::testing::ValuesIn(kFines),
                         [](const auto& info) { return std::string(info.param.nombre); });

// A run started by a switch in the window shrunk to its progress rows ("/c /n") that cannot reach the
// site stays open to say so; its closing box stays checked.
TEST(FinDeCorridaEncogida, ShrunkenRunWindowStaysOpenWhenTheSiteIsDown)
{
    PruebaDescargador prueba{QString()};
    prueba.servidor->Detener();
    ASSERT_TRUE(Main(QStringLiteral("/c /n")));
    frmMain* ventana = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<frmMain*>(w))
            ventana = v;
    ASSERT_NE(ventana, nullptr);
    QElapsedTimer reloj;
    reloj.start();
    while ((ventana->En_Corrida() || ventana->lblDL1->text().isEmpty() ||
            ventana->lblDL1->text().startsWith(QLatin1String("http"))) &&
           reloj.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ventana->lblDL1->text(), QStringLiteral("Sin conexión con el sitio"));
    EXPECT_TRUE(ventana->isVisible());
    EXPECT_FALSE(ventana->Terminado());
    EXPECT_TRUE(ventana->chkCerrar->isChecked());
    EXPECT_TRUE(ventana->Command1->isEnabled());
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Bajando Tesvos Nuevos"));
    delete ventana;
}

// A site whose one tesvo page has no title.
void SitioSinTitulo(const PruebaDescargador& prueba)
{
    prueba.EnSitio(Grupo(1) + QStringLiteral("/tesvo1.htm"),
                   HtmlTesvo(QString(), {QStringLiteral("foto1.jpg")}));
    prueba.EnSitio(Grupo(1) + QStringLiteral("/foto1.jpg"), "JPG");
}

void TesvoSinTituloGrabado(const PruebaDescargador& prueba)
{
    EXPECT_EQ(prueba.ValorCatalogo(Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado), "1");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_001"), Catalogo::ArchivoPIC), "/foto1.jpg");
    EXPECT_EQ(prueba.ValorCatalogo(QStringLiteral("Tesvo_001"), Catalogo::Nombre), "");
}

// The box about a page without a title waits for the user in a shown window.
TEST(SinNombre, ShownWindowWaitsForTheUser)
{
    SOLO_LINUX("under Wine offscreen the box is not the active modal widget when the case looks for it; not "
               "yet found why");
    PruebaDescargador prueba{QString()};
    SitioSinTitulo(prueba);
    frmMain ventana;
    ventana.show();
    ventana.chkCerrar->setChecked(false);
    // The test answers the box itself only after two seconds.
    QString contestada;
    QTimer::singleShot(2000, [&] {
        if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            contestada = caja->text();
            caja->accept();
        }
    });
    QElapsedTimer reloj;
    reloj.start();
    ventana.Command1->click();
    EXPECT_EQ(contestada, "un tesvo sin nombre");
    EXPECT_GE(reloj.elapsed(), 1500);
    TesvoSinTituloGrabado(prueba);
}

// A hidden run has no window: the box is shown by a copy of the program, closes by itself, and the
// run waits for it and goes on.
TEST(SinNombre, HiddenRunShowsTheBoxThatClosesByItself)
{
    PruebaDescargador prueba{QString()};
    SitioSinTitulo(prueba);
    VistaOculta vista;
    VistaOculta::programaAviso = QStringLiteral(ABISORA_BIN_DIR "/Halvex.exe");
    VistaOculta::msAviso = 1500;
    QElapsedTimer reloj;
    reloj.start();
    Bajar_Tesvos(ModoDescarga::Nuevos);
    const qint64 ms = reloj.elapsed();
    VistaOculta::programaAviso.clear();
    VistaOculta::msAviso = 30000;
    EXPECT_GE(ms, 1500) << "the box closed before its time, or was never shown";
    EXPECT_LT(ms, 20000);
    EXPECT_TRUE(vista.Terminado());
    TesvoSinTituloGrabado(prueba);
}

// A fresh window: "&Nuevos" is the default button and has the focus, so Enter starts it; space
// presses the button that has the focus.
TEST_F(Ventana, FreshWindowStartsTheNewTesvosRunOnEnter)
{
    EXPECT_EQ(ventana.focusWidget(), ventana.Command1);
    EXPECT_TRUE(ventana.Command1->isDefault());
    ventana.chkCerrar->setChecked(false);
    Tecla(Qt::Key_Return);
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "2");

    ventana.cmdExit->setFocus();
    Tecla(Qt::Key_Space, QLatin1Char(' '));
    EXPECT_TRUE(ventana.Terminado());
}

// A run started by a switch shrinks the window to 1440 twips from its outer edge: with no frame known,
// the caption's height comes off the inside, and the run buttons lie below the visible edge.
TEST_F(Ventana, ShrunkenWindowHidesTheRunButtons)
{
    ventana.Poner_Tamano_Exterior(0, 1440);
    EXPECT_LE(ventana.frameGeometry().height(), 96); // 1440 twips at 96 dots per inch
    for (QPushButton* boton : {ventana.Command1, ventana.Command2, ventana.Command3, ventana.Command4})
        EXPECT_GE(boton->y(), ventana.height()) << boton->objectName().toStdString();
    EXPECT_LT(ventana.chkCerrar->geometry().bottom(), ventana.height());
}

TEST_F(Ventana, DoubleClickOnThePictureShowsTheConnectionReport)
{
    SOLO_LINUX("under Wine offscreen the box is not the active modal widget when the case looks for it; not "
               "yet found why");
    prueba.internet.flags = platform::INTERNET_CONNECTION_LAN;
    Responder();
    QTest::mouseDClick(ventana.Image1, Qt::LeftButton);
    EXPECT_EQ(Respuesta().value(0), "DLTesvos");
    EXPECT_EQ(Respuesta().value(1), "Internet connection via a LAN.");
}

TEST_F(Ventana, QuestionMarkShowsTheAboutBox)
{
    SOLO_LINUX("Windows shows its own about box (ShellAboutA), which is no Qt window to find");
    Responder();
    Tecla(Qt::Key_Question, QLatin1Char('?'));
    ASSERT_FALSE(Respuesta().isEmpty());
    EXPECT_TRUE(Respuesta().value(1).contains(QStringLiteral("Halvex.exe, Baja Abisora de Intenet")));
    EXPECT_FALSE(Respuesta().value(2).isEmpty());
}

} // namespace

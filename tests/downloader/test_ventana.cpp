// The downloader's window: the keys, the closing box and its caption, the four run buttons, leaving
// during a run, the connection report and the about box.
#include "Sitio.h"
#include "downloader/BasHalvex.h"
#include "downloader/frmMain.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QApplication>
#include <QCheckBox>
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

// Leaving during a run: the window goes at once, the run finishes its tesvo, records and ends.
TEST_F(Ventana, LeavingDuringARunFinishesTheCurrentTesvo)
{
    for (int n = 3; n <= 6; ++n)
        prueba.EnSitio(Grupo(n) + QStringLiteral("/tesvo%1.htm").arg(n), HtmlTesvo(QStringLiteral("T"), {}));
    Marcado = true;
    QTimer::singleShot(0, ventana.cmdExit, &QPushButton::click);
    ventana.chkCerrar->setChecked(false);
    ventana.Command1->click();
    EXPECT_EQ(prueba.internet.Cuantas(QStringLiteral("Colgar")), 1);
    EXPECT_TRUE(ventana.Terminado());
    EXPECT_FALSE(ventana.isVisible());
    EXPECT_EQ(Principal(Catalogo::Ultimo_Tesvo_Cacheado), "1");
    EXPECT_EQ(Principal(Catalogo::Cant_de_Tesvos_Cacheados), "1");
}

TEST_F(Ventana, DoubleClickOnThePictureShowsTheConnectionReport)
{
    prueba.internet.flags = platform::INTERNET_CONNECTION_LAN;
    Responder();
    QTest::mouseDClick(ventana.Image1, Qt::LeftButton);
    EXPECT_EQ(Respuesta().value(0), "DLTesvos");
    EXPECT_EQ(Respuesta().value(1), "Internet connection via a LAN.");
}

TEST_F(Ventana, QuestionMarkShowsTheAboutBox)
{
    Responder();
    Tecla(Qt::Key_Question, QLatin1Char('?'));
    ASSERT_FALSE(Respuesta().isEmpty());
    EXPECT_TRUE(Respuesta().value(1).contains(QStringLiteral("Halvex.exe, Baja Abisora de Intenet")));
    EXPECT_FALSE(Respuesta().value(2).isEmpty());
}

} // namespace

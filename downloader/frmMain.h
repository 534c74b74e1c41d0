#pragma once
// The downloader's window: the four runs, the closing box, the way out, the connection report and the
// about box; during a run, two progress rows.

#include "downloader/Corridas.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

// The text of the box about a page without a title.
inline const QString kTextoSinNombre = QStringLiteral("un tesvo sin nombre");

// A message box of the downloader with an OK button; waits for it, or closes by itself after
// `msCierre` milliseconds when that is not 0.
void Caja_Mensaje(const QString& texto, int msCierre, QWidget* padre = nullptr);

class frmMain : public QWidget, public VistaDescarga
{
    Q_OBJECT
public:
    explicit frmMain(QWidget* padre = nullptr);
    ~frmMain() override;

    QFrame* shpDL1Bgnd;
    QFrame* shpDL1Fgnd;
    QLabel* lblDL2;
    QFrame* shpDL2Bgnd;
    QFrame* shpDL2Fgnd;
    QLabel* lblDL1;
    QPushButton* cmdExit;
    QCheckBox* chkCerrar;
    QLabel* Label3;
    QLabel* Image1;
    QPushButton* Command3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command4;

    // The design caption: "Bajar Tesvos desde " + the web site's host name + " ".
    static QString Titulo_De_Diseno();

    void Form_Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void cmdExit_Click();
    void Label3_Click();
    void Image1_DblClick();
    void Form_KeyPress(QChar tecla);

    // The window's outer size (frame and caption included), in twips; 0 leaves that side as it is.
    void Poner_Tamano_Exterior(int anchoTwips, int altoTwips);

    // True while a run goes on.
    bool En_Corrida() const { return enCorrida_; }
    // True once the program has been told to end.
    bool Terminado() const { return terminado_; }

    // What runs show and ask.
    void Poner_Barra_Tesvo(double fraccion) override;
    void Poner_Direccion_Tesvo(const QString& texto) override;
    void Poner_Barra_Corrida(double fraccion) override;
    void Poner_Texto_Corrida(const QString& texto) override;
    void Habilitar_Botones(bool habilitados) override;
    bool Cerrar_Al_Terminar() override;
    void Terminar_Programa() override;
    void Avisar_Tesvo_Sin_Nombre() override;
    void Mostrar_Fin_Corrida(const QString& texto) override;
    bool Quedar_Tras_Fallo() override { return true; }

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void moveEvent(QMoveEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Ejecutar_Corrida(void (*corrida)());
    void Form_Unload();
    void Ajustar_Tamano_Exterior();
    void Mensaje(const QString& texto);

    bool enCorrida_ = false;
    bool terminado_ = false;
    bool descargado_ = false;
    int anchoExterior_ = 0; // pixels; 0 when not set
    int altoExterior_ = 0;
    bool primeraVez_ = true;
};

#pragma once
// The options dialog of the screen saver: every user setting, the list of cached tesvos with a preview
// of the chosen tesvo's photo, the button that starts the downloader at once, and the about box.

#include <QWidget>

#include <array>

class Imagen;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// A rectangle shape: a black border, and a solid fill when it has a fill colour.
class Figura : public QWidget
{
public:
    Figura(const QString& nombre, QWidget* padre, const QColor& relleno = QColor());

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QColor relleno_;
};

class frmSsetup : public QWidget
{
    Q_OBJECT
public:
    explicit frmSsetup(QWidget* parent = nullptr);
    ~frmSsetup() override;

    // Loads the settings into the controls, lists the tesvos and shows the window.
    void Form_Load();
    // Fills the tesvo list from the catalogue, with the loading state while it reads.
    void Cargar_Lista_Tesvos();

    QLabel* Label1;
    QComboBox* cmbTesvos;
    Figura* Shape1;
    QLabel* Label5;
    QLabel* Label4;
    QLabel* Label6;
    Imagen* Image1;
    Imagen* Image2;
    QLabel* lblNOHAY;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> optRotacion;
    QGroupBox* Frame2;
    std::array<QRadioButton*, 3> optOrdenRotacion;
    QGroupBox* Frame3;
    QComboBox* cmbVelocMov;
    QCheckBox* chkAgrandarFotos;
    QCheckBox* chkHabilitarSonidos;
    QGroupBox* Frame5;
    QComboBox* cmbFondo;
    QCheckBox* chkfondoTile;
    QCheckBox* chkLimpiarFondo;
    QPushButton* cmdBajarAhora;
    QGroupBox* Frame7;
    QCheckBox* ChkBajarTesvos;
    QGroupBox* Frame8;
    std::array<QRadioButton*, 3> optConectarse;
    QCheckBox* chkUseProxy;
    QGroupBox* Frame6;
    QLabel* Label2;
    QLineEdit* txtProxyServer;
    QLabel* Label3;
    QLineEdit* txtProxyPort;
    Figura* shpDL1Bgnd;
    Figura* shpDL1Fgnd;
    QLabel* lblDL1;
    QGroupBox* Frame4;
    QComboBox* cmbSizeLetra;
    QPushButton* cmdOK;
    QPushButton* cmdCancelar;
    // The wait before the show, only on sessions where Abisora's own watcher owns it.
    QGroupBox* FrameEspera;
    QSpinBox* txtEsperaMinutos;

    // The folder part of the selected tesvo's page file, while a tesvo is selected.
    QString CarpetaPagina;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void Crear_Controles();
    void Conectar_Controles();
    void Form_KeyPress(const QString& tecla);
    void Form_Unload();
    void Descargar();

    void cmdOK_Click();
    void cmdCancelar_Click();
    void cmdBajarAhora_Click();
    void cmbTesvos_Click();
    void cmbFondo_Click();
    void cmbVelocMov_Click();
    void cmbSizeLetra_Click();
    void chkUseProxy_Click();
    void ChkBajarTesvos_Click();
    void optConectarse_Click(int Index);
    void Image1_DblClick();

    void Mostrar_Marcos_Rotacion(bool mostrar);
    void Mostrar_Espera();
    // Every control of the form, in the order of its design.
    QList<QWidget*> controles_;
    bool acercaDePendiente_ = false;
};

#pragma once
// The installer's one window. Its main button is pressed three times: "INSTALAR" shows the options,
// "Siguiente" installs while the status line names each step, and "FIN" closes the program.

#include <QDialog>
#include <QPixmap>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
struct OrdenInstalador;

class Form1 : public QDialog
{
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // Takes the folder (/D=) and the shortcut blocks (/ICONOS=) of the command line as the wizard's
    // proposals, which the user can still change.
    void Preparar(const OrdenInstalador& orden);

    QLabel* Label4;
    QLabel* Label5;
    QFrame* Line1_0;
    QFrame* Line2;
    QLabel* lblMain;
    QLabel* Label3;
    QLabel* lblDirectorio;
    QPushButton* Command4;
    QCheckBox* chkEscritorio;
    QLabel* Label2;
    QCheckBox* chkinicio;
    QLabel* Label1;
    QCheckBox* chkprogramas;
    QLabel* Label6;
    QFrame* Line1_2;
    QFrame* Line3;
    QPushButton* Command1;
    QPushButton* cmdCancelar;
    QLabel* lblStatus;
    // The hidden picture box that holds the background picture, outside the visible area.
    QLabel* imgfondo;

protected:
    // Escape acts as the cancel button, and only while that button is shown.
    void reject() override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void Crear_Controles();
    void Form_Load();
    void Pintar_Fondo();
    void Command1_Click();
    void Command4_Click();
    void cmdCancelar_Click();
    void Label1_Click();
    void Label2_Click();
    void Label6_Click();

    void Mostrar_Opciones();
    void Instalar();
    // Shows the step's text in the status line, repaints it, then runs the step.
    template <typename Paso> void Ejecutar_Paso(const QString& texto, Paso paso);
    void Mostrar_Carpeta();
    // Shows or hides the controls of the options screen: the folder and the three check boxes.
    void Ver_Opciones(bool visibles);

    // Clicks of the main button so far.
    int clicsCommand1 = 0;
    // The background as it was drawn when the window loaded.
    QPixmap fondo;
};

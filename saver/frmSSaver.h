#pragma once
// The saver window: full screen in show mode, filling the preview window in preview mode. Its load
// scales a layout designed for a 1024 x 768 screen to the actual one, sets the text font and builds
// the background; its input rules end the show, pause it or page through the tesvos; its unload
// writes the display settings back.

#include "platform/windowing.h"
#include "platform/windowing_composicion.h"
#include "saver/Controles.h"
#include "saver/PaintSup.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The organisation's contact details, shown in the decoration and in the credits.
inline const QString kSitioWebKVT = QStringLiteral("www.kavetra.com.ar");
inline const QString kTelefonoKVT = QStringLiteral("(011) 4555-0199");
inline const QString kCorreoKVT = QStringLiteral("abisora@kavetra.com.ar");
// The motto that closes the default footnote.
inline const QString kLema =
    QStringLiteral("No se puede defender lo que no se ama y no se puede amar lo que no se conoce");

// State set by the window's load and used by the presentation, kept in one record (EstadoSSaver) under
// the names the other parts use.
struct EstadoSSaver
{
    // The area in which the text moves, in pixels of the window; its width is also the wrapping width.
    platform::Rectangulo AreaTexto;
    // The boxes of the photo and of the second picture, in twips.
    qint16 AnchoFoto1 = 0, AltoFoto1 = 0, AnchoFoto2 = 0, AltoFoto2 = 0;
    // The reference of the background picture last put into Picture1 ("gotasc.jpg", the stock one, at
    // load).
    QString FondoCargado;
};
extern platform::Rectangulo& AreaTexto;
extern qint16 &AnchoFoto1, &AltoFoto1, &AnchoFoto2, &AltoFoto2;
extern QString& FondoCargado;
// The record as before any load (between tests).
void Reiniciar_Estado_SSaver();

// Key codes as the window sees them (virtual-key codes).
enum CodigoTecla : int
{
    vbKeySpace = 32,
    vbKeyPageUp = 33,
    vbKeyPageDown = 34,
    vbKeyApps = 93,
};

// The tesvo that Page Down (paso +1) or Page Up (paso -1) leads to from `actual`: the next number
// whose entry in `posiciones` (indices 0 to U) is greater than 0, wrapping from U to 1 and from 1 to U.
// 0 when no entry is.
qint16 Tesvo_Vecino(const QList<qint16>& posiciones, qint16 actual, int paso);

class frmSSaver : public QWidget
{
    Q_OBJECT
public:
    explicit frmSSaver(QWidget* parent = nullptr);
    ~frmSSaver() override;

    // The window's events, as the show's parts know them.
    void Form_Load();
    void Form_Paint(QPainter& pintor);
    void Form_KeyDown(int& KeyCode);
    void Form_KeyUp(int& KeyCode);
    void Form_KeyPress(int& KeyAscii);
    void Form_Click();
    void Form_DblClick();
    void Form_MouseDown();
    void Form_MouseMove(double x, double y);
    bool Form_QueryUnload();
    void Form_Unload();

    // Unloads the window (its query, its unload, then it closes).
    void Descargar();
    bool Descargada() const { return descargada_; }

    // Rebuilds the background buffer from the picture now in Picture1 (the tesvo's own background).
    void Armar_Fondo();
    // Covers every screen but the primary one with black for as long as the window lives; input on
    // those screens counts as input on the window.
    void Cubrir_Otras_Pantallas();
    // Draws every visible label, line and image anew, but for those named in `excepto` (lower case).
    void Redibujar_Elementos(const QStringList& excepto = {});

    // True when input ends the show: show mode in a window of its own.
    bool Entrada_Termina() const;
    // Twips per pixel of the display, horizontally and vertically.
    double tx() const { return tx_; }
    double ty() const { return ty_; }
    // The window's text font (the tesvo text is drawn in it).
    QFont FuenteTexto() const { return font(); }

    // The elements, named as the window's design names them.
    Imagen* imgFoto1;
    Imagen* imgFoto2;
    Etiqueta* lblTitulo;
    Etiqueta* lblTesvos;
    Etiqueta* lblFulvoQue;
    Etiqueta* lblKVT1;
    Etiqueta* lblKVT2;
    Imagen* imgLogoKVT;
    Etiqueta* lblNroTesvo;
    Etiqueta* lblNotaAlPie;
    Imagen* imgBarratanque1izq;
    Imagen* imgBarraTanque1der;
    Linea* lnBarraTanque1centro;
    Imagen* imgBarraTanque2izq;
    Imagen* imgBarraTanque2der;
    Linea* lnBarraTanque2centro;
    Etiqueta* Label1;
    ContenedorImagen* Picture1; // source of every picture background
    ContenedorImagen* Picture2; // measures a picture's natural size
    Imagen* Image1;             // the stock background (the bubbles)
    // The show's timers: Timer2 starts the show (1 ms, once), ssTimer moves the text (10 ms),
    // Timer1 checks whether to start the downloader (20,001 ms).
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* ssTimer;

    // The background buffer, from the load until the unload.
    FondoEnMemoria BufferFondo;

    // What the show plugs in. Each may stay empty.
    // Page Down (+1) and Page Up (-1): the show cycle steps to the next or previous tesvo.
    std::function<void(int paso)> Paginar;
    // Takes the snapshot of the background under the text area (after the load and each paint).
    std::function<void()> Tomar_Fondo_Texto;
    // Stops a sound that is still playing (at unload).
    std::function<void()> Detener_Sonido;

    // How the window's pixels reach the screen: its background, the frames of the moving text.
    platform::Composicion& Composicion() const { return *composicion_; }

    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    friend class Cortina;
    void Preparar_Fondo();
    void Poner_Fuente_Texto(double Wr);
    void Disponer_Elementos(double Wr, double Hr);
    void Tecla_Soltada(QKeyEvent* evento);
    void Tecla_Pulsada(QKeyEvent* evento);
    void Mover_Raton(const QPointF& enPixeles);
    QList<QWidget*> Elementos() const;

    double tx_ = 15;
    double ty_ = 15;
    // The last mouse position in twips; (0, 0) until the first movement.
    qint32 UltimoX = 0;
    qint32 UltimoY = 0;
    bool descargada_ = false;
    QRegion zonaPintada_; // the part of the window the paint in progress covers
    QList<QPointer<QWidget>> cortinas_;
    // By Qt until the load, then the best the window's display offers.
    std::unique_ptr<platform::Composicion> composicion_;
};

#pragma once
// The kinds of element that the saver's windows are made of, measured in twips as the windows are
// designed: labels, images that stretch their picture, hidden picture holders and lines.

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>

// Place and size of an element in twips (1/1440 inch).
struct Medidas
{
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// The pixel rectangle of a place given in twips, for tx and ty twips per pixel.
QRect Rectangulo_En_Pixeles(const Medidas& medidas, double tx, double ty);

// A label: black text, no background of its own, wrapped within its box, never read as markup.
// Its caption is kept as given (line breaks as CR LF); `Tag` holds a text of the program's own.
class Etiqueta : public QLabel, public Medidas
{
public:
    Etiqueta(const QString& nombre, QWidget* padre, const Medidas& diseño, const QFont& fuente,
             const QString& caption, Qt::Alignment alineacion = Qt::AlignLeft);

    QString Caption() const { return caption_; }
    void PonerCaption(const QString& caption);
    // A font of its own, which the window's font does not change.
    void PonerFuente(const QFont& fuente);
    // Puts the label where its twips say.
    void Ubicar(double tx, double ty);

    QString Tag;

private:
    QString caption_;
};

// An image element: shows its picture stretched over its whole box, or, when it does not stretch,
// takes the picture's own size.
class Imagen : public QWidget, public Medidas
{
public:
    Imagen(const QString& nombre, QWidget* padre, const Medidas& diseño, bool estirar = true);

    const QImage& Picture() const { return picture_; }
    void PonerPicture(const QImage& picture);
    bool Stretch() const { return estirar_; }
    void Ubicar(double tx, double ty);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QImage picture_;
    bool estirar_;
};

// A hidden picture holder that sizes itself to its picture: its inner size is the picture's, its
// outer size adds a sunken frame of `Borde` pixels on each side. It keeps the picture as an image
// that can be copied from.
class ContenedorImagen : public QWidget
{
public:
    ContenedorImagen(const QString& nombre, QWidget* padre, int borde);

    const QImage& Picture() const { return picture_; }
    void PonerPicture(const QImage& picture);
    int Borde() const { return borde_; }
    QSize Interior() const { return picture_.size(); }
    QSize Exterior() const { return picture_.size() + QSize(2 * borde_, 2 * borde_); }

private:
    QImage picture_;
    int borde_;
};

// A line element from (X1, Y1) to (X2, Y2) in twips, BorderWidth pixels wide, black.
class Linea : public QWidget
{
public:
    Linea(const QString& nombre, QWidget* padre, double x1, double y1, double x2, double y2);

    double X1, Y1, X2, Y2;
    int BorderWidth = 1;
    void Ubicar(double tx, double ty);

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    QPointF desde_, hasta_; // in pixels of this widget
};

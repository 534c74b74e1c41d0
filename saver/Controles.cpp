/*
 * Builds the saver's window elements as Qt widgets from places designed in twips, turning twips
 * into pixels with a twips-per-pixel ratio for each axis. Each constructor names the element, lets
 * mouse and focus pass to its window, and places it once at 15 twips per pixel; calling Ubicar
 * again with other ratios moves it. Labels and lines are resized by their twips, an image keeps
 * its picture's size unless it stretches, and a picture holder is sized by its picture.
 */
#include "saver/Controles.h"

#include "shared/Numeros.h"

#include <QPainter>

#include <algorithm>

namespace {

// Divides and then rounds with Redondear: at 15 twips per pixel, 1440 twips give 96 pixels.
int Pixeles(double twips, double twipsPorPixel)
{
    return static_cast<int>(Redondear(twips / twipsPorPixel));
}

// Elements only show things; the window itself answers the mouse.
void Preparar(QWidget* elemento, const QString& nombre)
{
    elemento->setObjectName(nombre);
    elemento->setAttribute(Qt::WA_TransparentForMouseEvents);
    elemento->setFocusPolicy(Qt::NoFocus);
}

} // namespace

QRect Rectangulo_En_Pixeles(const Medidas& m, double tx, double ty)
{
    return QRect(Pixeles(m.Left, tx), Pixeles(m.Top, ty), Pixeles(m.Width, tx), Pixeles(m.Height, ty));
}

// The label is both the widget and its own Medidas, so Ubicar reads its twips from *this.
Etiqueta::Etiqueta(const QString& nombre, QWidget* padre, const Medidas& diseño, const QFont& fuente,
                   const QString& caption, Qt::Alignment alineacion)
    : QLabel(padre), Medidas(diseño)
{
    Preparar(this, nombre);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(alineacion | Qt::AlignTop);
    setAutoFillBackground(false);
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, Qt::black);
    setPalette(paleta);
    // The font comes before the caption and the placing, so the wrapped text is laid out in the
    // given font from the start.
    PonerFuente(fuente);
    PonerCaption(caption);
    Ubicar(15, 15);
}

// The caption keeps CR LF as given, and the text shown has bare LF: "a\r\nb" is read back as
// "a\r\nb" and shown on two lines.
void Etiqueta::PonerCaption(const QString& caption)
{
    caption_ = caption;
    QString mostrado = caption;
    mostrado.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    setText(mostrado);
}

void Etiqueta::PonerFuente(const QFont& fuente)
{
    QFont propia = fuente;
    // Marking every property as resolved is what keeps a parent's font from being merged into this
    // one.
    propia.setResolveMask(QFont::AllPropertiesResolved);
    setFont(propia);
}

void Etiqueta::Ubicar(double tx, double ty)
{
    setGeometry(Rectangulo_En_Pixeles(*this, tx, ty));
}

Imagen::Imagen(const QString& nombre, QWidget* padre, const Medidas& diseño, bool estirar)
    : QWidget(padre), Medidas(diseño), estirar_(estirar)
{
    Preparar(this, nombre);
    Ubicar(15, 15);
}

void Imagen::PonerPicture(const QImage& picture)
{
    picture_ = picture;
    // Without stretching, the widget takes the picture's size; with stretching, the size set by
    // Ubicar stays and the picture is scaled to it.
    if (!estirar_)
        resize(picture_.size());
    update();
}

void Imagen::Ubicar(double tx, double ty)
{
    const QRect r = Rectangulo_En_Pixeles(*this, tx, ty);
    // A picture that does not stretch keeps its own size, so only the top-left corner follows the
    // twips.
    if (estirar_)
        setGeometry(r);
    else
        move(r.topLeft());
}

void Imagen::paintEvent(QPaintEvent*)
{
    // With no picture set, nothing is drawn.
    if (picture_.isNull())
        return;
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(rect(), picture_);
}

ContenedorImagen::ContenedorImagen(const QString& nombre, QWidget* padre, int borde)
    : QWidget(padre), borde_(borde)
{
    Preparar(this, nombre);
    // The holder is never shown; it only keeps its picture and sizes itself by it.
    hide();
}

void ContenedorImagen::PonerPicture(const QImage& picture)
{
    // Transparent parts of a picture show the holder's own colour.
    picture_ = QImage(picture.size(), QImage::Format_RGB32);
    picture_.fill(Qt::white);
    QPainter pintor(&picture_);
    // Painting over white gives an opaque copy.
    pintor.drawImage(0, 0, picture);
    // The painter is ended before the image is used for its size.
    pintor.end();
    // The outer size adds the border on both sides: a 59 x 54 picture with a border of 2 gives 63
    // x 58.
    resize(Exterior());
}

Linea::Linea(const QString& nombre, QWidget* padre, double x1, double y1, double x2, double y2)
    : QWidget(padre), X1(x1), Y1(y1), X2(x2), Y2(y2)
{
    Preparar(this, nombre);
    Ubicar(15, 15);
}

// The widget is the line's box grown by a margin of BorderWidth + 1, so a wide pen is not clipped
// at the edges. For (0, 0) to (1500, 0) at 15 twips per pixel the ends are (0, 0) and (100, 0),
// the box is at (-2, -2) and 104 x 4, and the line is drawn from (2, 2) to (102, 2).
void Linea::Ubicar(double tx, double ty)
{
    const QPointF a(X1 / tx, Y1 / ty), b(X2 / tx, Y2 / ty);
    const int margen = BorderWidth + 1;
    const QRect caja = QRectF(a, b).normalized().toAlignedRect().adjusted(-margen, -margen, margen, margen);
    setGeometry(caja);
    desde_ = a - caja.topLeft();
    hasta_ = b - caja.topLeft();
    update();
}

void Linea::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    // A width of zero or less is drawn one pixel wide, and flat caps end the line at its two
    // points.
    pintor.setPen(QPen(Qt::black, std::max(1, BorderWidth), Qt::SolidLine, Qt::FlatCap));
    pintor.drawLine(desde_, hasta_);
}

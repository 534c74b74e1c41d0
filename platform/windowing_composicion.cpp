// What every composition shares, and the composition by Qt in this program: the window paints itself
// through the toolkit's buffer and each frame is a repaint of the part of the text area that changed.
#include "platform/windowing_composicion.h"

#include <QPainter>
#include <QWidget>
#include <QtMath>

#include <atomic>

namespace platform {

namespace {

// A picture in memory. Its size and the parts asked of it are in the window's pixels; the image may hold
// more pixels than that (a picture drawn at a scaled screen's resolution), as its device pixel ratio says.
class ImagenEnMemoria final : public ImagenGuardada
{
public:
    explicit ImagenEnMemoria(QImage imagen) : imagen_(std::move(imagen)) {}
    QSize Tamano() const override
    {
        return QRectF(QPointF(), imagen_.deviceIndependentSize()).toAlignedRect().size();
    }
    QImage Leer(const QRect& parte) const override
    {
        const QRect dentro = EnImagen(parte).intersected(imagen_.rect());
        return dentro.isEmpty() ? QImage() : imagen_.copy(dentro);
    }
    void Pintar(QPainter& pintor, const QRect& destino, const QRect& parte) const override
    {
        if (imagen_.devicePixelRatio() == 1.0 && destino.size() == parte.size())
            pintor.drawImage(destino.topLeft(), imagen_, parte);
        else
            pintor.drawImage(QRectF(destino), imagen_, QRectF(EnImagen(parte)));
    }

private:
    QRect EnImagen(const QRect& parte) const
    {
        const qreal escala = imagen_.devicePixelRatio();
        return escala == 1.0
                   ? parte
                   : QRectF(QPointF(parte.topLeft()) * escala, QSizeF(parte.size()) * escala).toAlignedRect();
    }

    QImage imagen_;
};

std::atomic<quint64> ultimoNumero{0};

} // namespace

std::shared_ptr<const ImagenGuardada> GuardarEnMemoria(const QImage& imagen)
{
    if (imagen.isNull())
        return nullptr;
    return std::make_shared<ImagenEnMemoria>(
        imagen.format() == QImage::Format_RGB32 ? imagen : imagen.convertToFormat(QImage::Format_RGB32));
}

std::shared_ptr<const ImagenGuardada> MosaicoEnMemoria(const QSize& tamano, const QImage& tesela)
{
    if (tesela.isNull() || tamano.isEmpty())
        return nullptr;
    // At the tile's resolution: a tile drawn for a scaled screen makes a picture of as many pixels.
    const qreal escala = tesela.devicePixelRatio();
    QImage imagen(QSizeF(QSizeF(tamano) * escala).toSize(), QImage::Format_RGB32);
    imagen.setDevicePixelRatio(escala);
    imagen.fill(Qt::black);
    // The tile's size in the window's pixels, cut down to whole pixels: a tile of 121 pixels drawn at
    // 1.5 takes 182 of the screen's, and the next one starts 121 pixels (181.5 of the screen's) on, over
    // its last half pixel rather than leaving a gap.
    const QSizeF logico = tesela.deviceIndependentSize();
    const QSize paso(qMax(1, qFloor(logico.width() + 0.01)), qMax(1, qFloor(logico.height() + 0.01)));
    QPainter pintor(&imagen);
    for (int y = 0; y < tamano.height(); y += paso.height())
        for (int x = 0; x < tamano.width(); x += paso.width())
            pintor.drawImage(QPoint(x, y), tesela);
    pintor.end();
    return std::make_shared<ImagenEnMemoria>(std::move(imagen));
}

QList<QRect> Franjas(const QRect& rect)
{
    QList<QRect> franjas;
    if (rect.isEmpty())
        return franjas;
    const int filas = qMax(1, 64 * 1024 / rect.width());
    for (int y = rect.top(); y <= rect.bottom(); y += filas)
        franjas.append(QRect(rect.left(), y, rect.width(), qMin(filas, rect.bottom() + 1 - y)));
    return franjas;
}

Composicion::Composicion(QWidget* ventana) : ventana_(ventana), numero_(++ultimoNumero) {}

Composicion::~Composicion() = default;

void Composicion::PonerArea(const QRect& area)
{
    if (area == area_)
        return;
    area_ = area;
    hayCuadro_ = false;
    colocadas_.clear();
    AreaCambiada();
}

void Composicion::PonerFondo(std::shared_ptr<const ImagenGuardada> fondo, const QPoint& desde,
                             const QColor& color)
{
    fondo_ = std::move(fondo);
    desde_ = desde;
    color_ = color;
    FondoCambiado();
}

quint32 Composicion::AgregarTinta(const QImage& tinta)
{
    if (tinta.isNull())
        return 0;
    const quint32 numero = ++ultimaTinta_;
    const QImage& guardada = tintas_[numero] =
        tinta.format() == QImage::Format_ARGB32_Premultiplied
            ? tinta
            : tinta.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    TintaAgregada(numero, guardada);
    return numero;
}

void Composicion::QuitarTinta(quint32 tinta)
{
    if (tintas_.erase(tinta))
        TintaQuitada(tinta);
}

void Composicion::Componer(const QRegion& cambio, const std::vector<TintaColocada>& tintas)
{
    colocadas_ = tintas; // into the storage of the frame before
    hayCuadro_ = true;
    const QRegion zona = cambio.intersected(QRect(QPoint(0, 0), area_.size()));
    if (!zona.isEmpty())
        Mostrar(zona);
}

void Composicion::PintarCuadro(QPainter& pintor, const QRegion& zona) const
{
    if (!hayCuadro_)
        return;
    // Each rectangle is painted with a clip of its own: with a plain rectangle as the clip, the picture
    // and the ink are copied and blended row by row without going through the general clipping path,
    // which is what keeps a step cheap.
    pintor.save();
    const QPoint origen = area_.topLeft();
    for (const QRect& rect : zona.intersected(area_)) {
        pintor.setClipRect(rect);
        const QRect enArea = rect.translated(-origen);
        if (fondo_)
            fondo_->Pintar(pintor, rect, enArea.translated(desde_));
        else
            pintor.fillRect(rect, color_);
        for (const TintaColocada& colocada : colocadas_) {
            const auto tinta = tintas_.find(colocada.tinta);
            if (tinta != tintas_.end() && QRectF(colocada.lugar, tinta->second.deviceIndependentSize())
                                              .toAlignedRect()
                                              .intersects(enArea))
                pintor.drawImage(colocada.lugar + origen, tinta->second);
        }
    }
    pintor.restore();
}

namespace {

// Frames are painted by the window itself: each one is a repaint of what changed, which draws the frame
// from the toolkit's buffer of the window.
class ComposicionQt final : public Composicion
{
public:
    explicit ComposicionQt(QWidget* ventana) : Composicion(ventana) {}

    const char* Nombre() const override { return "Qt"; }
    std::shared_ptr<const ImagenGuardada> Guardar(const QImage& imagen) override
    {
        return GuardarEnMemoria(imagen);
    }
    std::shared_ptr<const ImagenGuardada> Mosaico(const QSize& tamano, const QImage& tesela) override
    {
        return MosaicoEnMemoria(tamano, tesela);
    }
    void Reponer(const QRegion& zona) override { ventana_->update(zona.intersected(area_)); }

protected:
    void Mostrar(const QRegion& cambio) override { ventana_->repaint(cambio.translated(area_.topLeft())); }
};

} // namespace

std::unique_ptr<Composicion> Composicion::EnPrograma(QWidget* ventana)
{
    return std::make_unique<ComposicionQt>(ventana);
}

} // namespace platform

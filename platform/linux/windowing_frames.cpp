// The composition by the X server with the RENDER extension: the window's background and each line's
// ink live in server pixmaps, a frame is composed into a back pixmap and copied onto the window, and the
// rest of the window is drawn here in strips, each put on the window as soon as it is drawn, so that
// neither this program nor the toolkit keeps a picture of the whole window.
#include "platform/linux/conexion_x11.h"
#include "platform/windowing_composicion.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace platform {

namespace {

// Asks a question of the server and returns its answer (null on error), freed with std::free.
template <typename Respuesta, typename Cookie, typename Leer>
std::unique_ptr<Respuesta, decltype(&std::free)> Preguntar(xcb_connection_t* c, Cookie cookie, Leer leer)
{
    return {leer(c, cookie, nullptr), &std::free};
}

// True when the server keeps the pixels of images of this depth in 32 bits.
bool Pixeles32(const xcb_setup_t* setup, quint8 profundidad)
{
    xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
    for (; f.rem; xcb_format_next(&f))
        if (f.data->depth == profundidad)
            return f.data->bits_per_pixel == 32;
    return false;
}

// The RENDER picture formats for the window's visual and for 32-bit premultiplied ARGB.
struct Formatos
{
    xcb_render_pictformat_t ventana = 0;
    xcb_render_pictformat_t argb = 0;
    xcb_render_pictformat_t a8 = 0; // alpha only, 8 bits
};

Formatos Buscar_Formatos(xcb_connection_t* c, xcb_visualid_t visual)
{
    Formatos f;
    auto r = Preguntar<xcb_render_query_pict_formats_reply_t>(c, xcb_render_query_pict_formats(c),
                                                              xcb_render_query_pict_formats_reply);
    if (!r)
        return f;
    xcb_render_pictforminfo_iterator_t i = xcb_render_query_pict_formats_formats_iterator(r.get());
    for (; i.rem; xcb_render_pictforminfo_next(&i)) {
        const xcb_render_pictforminfo_t& p = *i.data;
        if (p.type == XCB_RENDER_PICT_TYPE_DIRECT && p.depth == 32 && p.direct.alpha_shift == 24 &&
            p.direct.alpha_mask == 0xff && p.direct.red_shift == 16 && p.direct.red_mask == 0xff &&
            p.direct.green_shift == 8 && p.direct.green_mask == 0xff && p.direct.blue_shift == 0 &&
            p.direct.blue_mask == 0xff)
            f.argb = p.id;
        if (p.type == XCB_RENDER_PICT_TYPE_DIRECT && p.depth == 8 && p.direct.alpha_mask == 0xff &&
            p.direct.red_mask == 0 && p.direct.green_mask == 0 && p.direct.blue_mask == 0)
            f.a8 = p.id;
    }
    xcb_render_pictscreen_iterator_t s = xcb_render_query_pict_formats_screens_iterator(r.get());
    for (; s.rem; xcb_render_pictscreen_next(&s)) {
        xcb_render_pictdepth_iterator_t d = xcb_render_pictscreen_depths_iterator(s.data);
        for (; d.rem; xcb_render_pictdepth_next(&d)) {
            xcb_render_pictvisual_iterator_t v = xcb_render_pictdepth_visuals_iterator(d.data);
            for (; v.rem; xcb_render_pictvisual_next(&v))
                if (v.data->visual == visual)
                    f.ventana = v.data->format;
        }
    }
    return f;
}

// True when the server keeps the pixels of 8-bit images in 8 bits.
bool Pixeles8(const xcb_setup_t* setup)
{
    xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
    for (; f.rem; xcb_format_next(&f))
        if (f.data->depth == 8)
            return f.data->bits_per_pixel == 8 && f.data->scanline_pad == 32;
    return false;
}

// True when every pixel of a premultiplied image is black, however transparent.
bool Es_Negra(const QImage& imagen)
{
    for (int y = 0; y < imagen.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
        for (int x = 0; x < imagen.width(); ++x)
            if ((fila[x] & 0x00ffffffu) != 0)
                return false;
    }
    return true;
}

// The rectangles of a region in the server's terms, into a list that keeps its storage between frames.
void Rectangulos(const QRegion& region, std::vector<xcb_rectangle_t>& lista)
{
    lista.clear();
    for (const QRect& r : region)
        lista.push_back({static_cast<qint16>(r.x()), static_cast<qint16>(r.y()),
                         static_cast<quint16>(r.width()), static_cast<quint16>(r.height())});
}

// Puts the pixels of an image (32-bit, or 8-bit alpha) on a drawable at `lugar`, in strips that fit the
// largest request the server takes, each row padded to 32 bits as the server wants it.
void Poner_Imagen(xcb_connection_t* c, xcb_drawable_t destino, xcb_gcontext_t gc, quint8 prof,
                  const QImage& imagen, const QPoint& lugar)
{
    const quint32 maximo = xcb_get_maximum_request_length(c) * 4;
    // A row of pixels padded to 32 bits (the image may be a view into a wider one).
    const qsizetype fila = (qsizetype(imagen.width()) * imagen.depth() / 8 + 3) & ~qsizetype(3);
    const int filasPorPedido = qMax<qsizetype>(1, (maximo - 64) / qMax<qsizetype>(1, fila));
    // Rows that lie one after the other in memory, padded as the server wants them, go as they are;
    // others (a view into a wider image) are gathered into one block per request first.
    const bool contiguas = imagen.bytesPerLine() == fila;
    QByteArray datos;
    for (int y = 0; y < imagen.height(); y += filasPorPedido) {
        const int filas = qMin(filasPorPedido, imagen.height() - y);
        const uchar* desde = imagen.constScanLine(y);
        if (!contiguas) {
            datos.clear();
            datos.reserve(fila * filas);
            for (int i = 0; i < filas; ++i)
                datos.append(reinterpret_cast<const char*>(imagen.constScanLine(y + i)), fila);
            desde = reinterpret_cast<const uchar*>(datos.constData());
        }
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, destino, gc, imagen.width(), filas, lugar.x(),
                      lugar.y() + y, 0, prof, fila * filas, desde);
    }
}

// Puts the pixels of an image into a pixmap of the image's size.
void Subir(xcb_connection_t* c, xcb_pixmap_t destino, quint8 prof, const QImage& imagen)
{
    // A graphics context of the pixmap's own depth, with no clipping, for this upload only.
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, destino, 0, nullptr);
    Poner_Imagen(c, destino, gc, prof, imagen, QPoint(0, 0));
    xcb_free_gc(c, gc);
}

// What composing for a window takes: the connection, the window, its depth and the picture formats.
struct Apta
{
    xcb_connection_t* c = nullptr;
    xcb_window_t ventana = 0;
    quint8 profundidad = 0;
    Formatos formatos;
};

// The window's display, when it can compose and keep pictures for it: an X11 display with the RENDER
// extension, 32-bit true colour pixels, least significant byte first.
std::optional<Apta> Conexion_Apta(const QWidget* ventana)
{
    xcb_connection_t* c = ConexionX11();
    if (!c || !ventana || QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    // For measurements: ABISORA_COMPOSICION=cliente has every frame composed here and put on the
    // window as one image, as on a display without the RENDER extension.
    if (qEnvironmentVariable("ABISORA_COMPOSICION") == QLatin1String("cliente"))
        return std::nullopt;
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (!render || !render->present)
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(ventana->winId());
    auto atributos = Preguntar<xcb_get_window_attributes_reply_t>(c, xcb_get_window_attributes(c, id),
                                                                  xcb_get_window_attributes_reply);
    auto geometria = Preguntar<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, id), xcb_get_geometry_reply);
    const xcb_setup_t* setup = xcb_get_setup(c);
    // Images are handed over as Qt keeps them in memory: 32-bit words, least significant byte first.
    if (!atributos || !geometria || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        !Pixeles32(setup, geometria->depth) || !Pixeles32(setup, 32) ||
        (geometria->depth != 24 && geometria->depth != 32))
        return std::nullopt;
    Apta a{c, id, geometria->depth, Buscar_Formatos(c, atributos->visual)};
    if (!a.formatos.ventana || !a.formatos.argb)
        return std::nullopt;
    return a;
}

} // namespace

namespace {

// Frees a pixmap and the RENDER picture made on it.
void Liberar_Pixmap(xcb_connection_t* c, xcb_pixmap_t pixmap, xcb_render_picture_t imagen)
{
    xcb_render_free_picture(c, imagen);
    xcb_free_pixmap(c, pixmap);
}

// A picture the server keeps for a window, so that this program need not keep its pixels: handed over
// once, read back in pieces when part of the window is drawn here.
class ImagenEnServidor final : public ImagenGuardada
{
public:
    xcb_connection_t* c = nullptr;
    xcb_pixmap_t pixmap = 0;
    xcb_render_picture_t imagen = 0;
    QSize tamano;

    // A picture of `tamano` whose pixels `llenar` puts in place (given the picture and its depth); null
    // when the window's display cannot keep it.
    template <typename Llenar>
    static std::shared_ptr<ImagenEnServidor> Nueva(const Apta& apta, QSize tamano, Llenar llenar)
    {
        if (tamano.isEmpty() || tamano.width() > 0x7fff || tamano.height() > 0x7fff)
            return nullptr;
        auto d = std::make_shared<ImagenEnServidor>();
        d->c = apta.c;
        d->tamano = tamano;
        d->pixmap = xcb_generate_id(d->c);
        xcb_create_pixmap(d->c, apta.profundidad, d->pixmap, apta.ventana, tamano.width(), tamano.height());
        llenar(*d, apta.profundidad);
        d->imagen = xcb_generate_id(d->c);
        xcb_render_create_picture(d->c, d->imagen, d->pixmap, apta.formatos.ventana, 0, nullptr);
        xcb_flush(d->c);
        return d;
    }

    ~ImagenEnServidor() override
    {
        // The server's resources are freed only while the connection they belong to is still open.
        if (!c || ConexionX11() != c)
            return;
        Liberar_Pixmap(c, pixmap, imagen);
        xcb_flush(c);
    }

    QSize Tamano() const override { return tamano; }

    QImage Leer(const QRect& parte) const override
    {
        const QRect r = parte.intersected(QRect(QPoint(0, 0), tamano));
        if (r.isEmpty() || ConexionX11() != c)
            return {};
        QImage leida(r.size(), QImage::Format_RGB32);
        // In strips of at most a quarter megabyte, so that no large answer is held at once.
        const int filasPorPedido = qMax(1, 256 * 1024 / (4 * r.width()));
        for (int y = 0; y < r.height(); y += filasPorPedido) {
            const int filas = qMin(filasPorPedido, r.height() - y);
            auto respuesta = Preguntar<xcb_get_image_reply_t>(
                c,
                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, r.x(), r.y() + y, r.width(), filas, ~0u),
                xcb_get_image_reply);
            const qsizetype fila = qsizetype(r.width()) * 4;
            if (!respuesta || xcb_get_image_data_length(respuesta.get()) < fila * filas)
                return {};
            const quint8* datos = xcb_get_image_data(respuesta.get());
            for (int i = 0; i < filas; ++i) {
                auto* destino = reinterpret_cast<QRgb*>(leida.scanLine(y + i));
                std::memcpy(destino, datos + i * fila, fila);
                // The server leaves the unused top byte of a 24-bit pixel undefined; an RGB32 image has it
                // set.
                for (int x = 0; x < r.width(); ++x)
                    destino[x] |= 0xff000000u;
            }
        }
        return leida;
    }

    void Pintar(QPainter& pintor, const QRect& destino, const QRect& parte) const override
    {
        if (destino.size() != parte.size()) {
            pintor.drawImage(destino, Leer(parte));
            return;
        }
        // Read back a strip at a time, so that a paint of the whole window never holds the whole picture.
        for (const QRect& franja : Franjas(parte)) {
            const QImage leida = Leer(franja);
            if (!leida.isNull())
                pintor.drawImage(destino.topLeft() + (franja.topLeft() - parte.topLeft()), leida);
        }
    }
};

// Pixels handed to the server as 32-bit words, whatever the image's own format.
QImage En_32_Bits(const QImage& imagen)
{
    return imagen.depth() == 32 ? imagen : imagen.convertToFormat(QImage::Format_RGB32);
}

xcb_render_color_t Color_Render(const QColor& color)
{
    const QColor c = color.toRgb();
    return {static_cast<quint16>(c.red() * 257), static_cast<quint16>(c.green() * 257),
            static_cast<quint16>(c.blue() * 257), 0xffff};
}

class ComposicionX11;

// Passes the window's events to its composition.
class Vigia : public QObject
{
public:
    explicit Vigia(ComposicionX11& composicion) : composicion_(composicion) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    ComposicionX11& composicion_;
};

class ComposicionX11 final : public Composicion
{
public:
    ComposicionX11(QWidget* ventana, const Apta& apta);
    ~ComposicionX11() override;

    const char* Nombre() const override { return "X11 RENDER"; }
    std::shared_ptr<const ImagenGuardada> Guardar(const QImage& imagen) override;
    std::shared_ptr<const ImagenGuardada> Mosaico(const QSize& tamano, const QImage& tesela) override;
    void Reponer(const QRegion& zona) override;

    bool Filtrar(QObject* objeto, QEvent* evento);

protected:
    void Mostrar(const QRegion& cambio) override;
    void AreaCambiada() override;
    void FondoCambiado() override;
    void TintaAgregada(quint32 numero, const QImage& tinta) override;
    void TintaQuitada(quint32 numero) override;

private:
    // The server's resources are used and freed only while the connection they belong to is open.
    bool Vigente() const { return ConexionX11() == a_.c; }
    void Liberar_Trasero();
    void Liberar_Fondo();
    xcb_render_picture_t Negro();
    void Pintar_Pendiente();
    void Pintar_En_Pantalla(const QRegion& zona);
    QRegion Poner_Desde_El_Servidor(const QRegion& zona);
    void Poner(const QImage& franja, const QPoint& lugar);

    Apta a_;
    xcb_gcontext_t gcVentana_ = 0; // copies onto the window
    xcb_pixmap_t trasero_ = 0;     // the frame being composed
    xcb_render_picture_t imagenTrasera_ = 0;
    xcb_pixmap_t pixFondo_ = 0; // the picture under the area, the area's size
    xcb_render_picture_t imagenFondo_ = 0;
    xcb_render_color_t colorRender_{};
    xcb_render_picture_t negro_ = 0;
    struct Tinta
    {
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t imagen = 0;
        QSize tamano;
        // Black ink (the show's text) is kept as its alpha alone, a quarter of the size, and composed
        // as black through it: the server's cheapest way to put text over a picture.
        bool negra = false;
    };
    std::map<quint32, Tinta> tintasServidor_;
    std::vector<xcb_rectangle_t> rects_; // the rectangles of the frame being composed
    std::unique_ptr<Vigia> vigia_;
    QPointer<QWindow> ventanaNativa_;
    bool pintandoFranja_ = false; // a strip of the window is being drawn off screen
    // The part of the area the window's visible children cover (relative to the area): frames are not
    // put there, the children stay over them as they do where the toolkit paints the window.
    QRegion hijosEnArea_;
    bool hijosAlDia_ = false;
    QRegion pendiente_; // asked for in paint events, drawn once they are over
    bool recomposicionPendiente_ = false;
};

bool Vigia::eventFilter(QObject* objeto, QEvent* evento)
{
    return composicion_.Filtrar(objeto, evento);
}

ComposicionX11::ComposicionX11(QWidget* ventana, const Apta& apta) : Composicion(ventana), a_(apta)
{
    gcVentana_ = xcb_generate_id(a_.c);
    const quint32 sinExposicion = 0;
    xcb_create_gc(a_.c, gcVentana_, a_.ventana, XCB_GC_GRAPHICS_EXPOSURES, &sinExposicion);
    vigia_ = std::make_unique<Vigia>(*this);
    // Nothing is painted through the toolkit's buffer: the window and its children are drawn off screen
    // a strip at a time and each strip is put on the screen. Their backgrounds are part of that drawing,
    // not painted by the toolkit on the screen.
    ventana->setAttribute(Qt::WA_PaintOnScreen);
    ventana->setAttribute(Qt::WA_NoSystemBackground);
    ventana->installEventFilter(vigia_.get());
    for (QWidget* hijo : ventana->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        hijo->setAttribute(Qt::WA_NoSystemBackground);
        hijo->installEventFilter(vigia_.get());
    }
    // The frame composed by the server is not part of what the window paints: when the display shows the
    // window again (it was covered and is uncovered), the server puts the whole frame back.
    ventanaNativa_ = ventana->windowHandle();
    if (ventanaNativa_)
        ventanaNativa_->installEventFilter(vigia_.get());
}

ComposicionX11::~ComposicionX11()
{
    if (ventanaNativa_)
        ventanaNativa_->removeEventFilter(vigia_.get());
    if (!Vigente())
        return;
    for (const auto& [numero, tinta] : tintasServidor_)
        Liberar_Pixmap(a_.c, tinta.pixmap, tinta.imagen);
    Liberar_Fondo();
    Liberar_Trasero();
    if (negro_)
        xcb_render_free_picture(a_.c, negro_);
    xcb_free_gc(a_.c, gcVentana_);
    xcb_flush(a_.c);
}

std::shared_ptr<const ImagenGuardada> ComposicionX11::Guardar(const QImage& imagen)
{
    if (imagen.isNull() || !Vigente())
        return GuardarEnMemoria(imagen);
    auto guardada =
        ImagenEnServidor::Nueva(a_, imagen.size(), [&imagen](const ImagenEnServidor& d, quint8 prof) {
            Subir(d.c, d.pixmap, prof, En_32_Bits(imagen));
        });
    return guardada ? guardada : GuardarEnMemoria(imagen);
}

std::shared_ptr<const ImagenGuardada> ComposicionX11::Mosaico(const QSize& tamano, const QImage& tesela)
{
    if (tesela.isNull() || tamano.isEmpty() || !Vigente())
        return MosaicoEnMemoria(tamano, tesela);
    auto guardada = ImagenEnServidor::Nueva(a_, tamano, [&](const ImagenEnServidor& d, quint8 prof) {
        xcb_connection_t* c = d.c;
        const xcb_pixmap_t baldosa = xcb_generate_id(c);
        xcb_create_pixmap(c, prof, baldosa, d.pixmap, tesela.width(), tesela.height());
        Subir(c, baldosa, prof, En_32_Bits(tesela));
        // A fill with the tile as its pattern, anchored at the pixmap's top-left corner.
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const uint32_t valores[] = {XCB_FILL_STYLE_TILED, baldosa, 0, 0};
        xcb_create_gc(c, gc, d.pixmap,
                      XCB_GC_FILL_STYLE | XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X |
                          XCB_GC_TILE_STIPPLE_ORIGIN_Y,
                      valores);
        const xcb_rectangle_t todo{0, 0, static_cast<quint16>(tamano.width()),
                                   static_cast<quint16>(tamano.height())};
        xcb_poly_fill_rectangle(c, d.pixmap, gc, 1, &todo);
        xcb_free_gc(c, gc);
        xcb_free_pixmap(c, baldosa);
    });
    return guardada ? guardada : MosaicoEnMemoria(tamano, tesela);
}

void ComposicionX11::Liberar_Trasero()
{
    if (trasero_)
        Liberar_Pixmap(a_.c, trasero_, imagenTrasera_);
    trasero_ = 0;
    imagenTrasera_ = 0;
}

void ComposicionX11::Liberar_Fondo()
{
    if (pixFondo_)
        Liberar_Pixmap(a_.c, pixFondo_, imagenFondo_);
    pixFondo_ = 0;
    imagenFondo_ = 0;
}

void ComposicionX11::AreaCambiada()
{
    hijosAlDia_ = false;
    if (!Vigente())
        return;
    Liberar_Trasero();
    if (area_.isEmpty() || area_.width() > 0x7fff || area_.height() > 0x7fff)
        return;
    trasero_ = xcb_generate_id(a_.c);
    xcb_create_pixmap(a_.c, a_.profundidad, trasero_, a_.ventana, area_.width(), area_.height());
    imagenTrasera_ = xcb_generate_id(a_.c);
    xcb_render_create_picture(a_.c, imagenTrasera_, trasero_, a_.formatos.ventana, 0, nullptr);
    FondoCambiado();
}

void ComposicionX11::FondoCambiado()
{
    if (!Vigente())
        return;
    Liberar_Fondo();
    colorRender_ = Color_Render(color_);
    if (!fondo_ || !trasero_)
        return;
    // The part under the area is copied into a picture of the area's own size: composing from it costs
    // the server less than composing from the part of the larger picture.
    pixFondo_ = xcb_generate_id(a_.c);
    xcb_create_pixmap(a_.c, a_.profundidad, pixFondo_, a_.ventana, area_.width(), area_.height());
    const auto* enServidor = dynamic_cast<const ImagenEnServidor*>(fondo_.get());
    if (enServidor && enServidor->c == a_.c) {
        const xcb_gcontext_t gc = xcb_generate_id(a_.c);
        const quint32 sinExposicion = 0;
        xcb_create_gc(a_.c, gc, pixFondo_, XCB_GC_GRAPHICS_EXPOSURES, &sinExposicion);
        xcb_copy_area(a_.c, enServidor->pixmap, pixFondo_, gc, desde_.x(), desde_.y(), 0, 0, area_.width(),
                      area_.height());
        xcb_free_gc(a_.c, gc);
    } else {
        // A picture kept here (the server could not take it): its part under the area is handed over.
        QImage parte(area_.size(), QImage::Format_RGB32);
        parte.fill(color_);
        {
            QPainter pintor(&parte);
            fondo_->Pintar(pintor, parte.rect(), QRect(desde_, area_.size()));
        }
        Subir(a_.c, pixFondo_, a_.profundidad, parte);
    }
    imagenFondo_ = xcb_generate_id(a_.c);
    xcb_render_create_picture(a_.c, imagenFondo_, pixFondo_, a_.formatos.ventana, 0, nullptr);
}

void ComposicionX11::TintaAgregada(quint32 numero, const QImage& imagen)
{
    if (!Vigente())
        return;
    Tinta t;
    t.tamano = imagen.size();
    t.negra = a_.formatos.a8 != 0 && Pixeles8(xcb_get_setup(a_.c)) && Es_Negra(imagen);
    t.pixmap = xcb_generate_id(a_.c);
    t.imagen = xcb_generate_id(a_.c);
    if (t.negra) {
        QImage paso(imagen.size(), QImage::Format_Alpha8);
        for (int y = 0; y < imagen.height(); ++y) {
            const auto* de = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
            uchar* alfa = paso.scanLine(y);
            for (int x = 0; x < imagen.width(); ++x)
                alfa[x] = static_cast<uchar>(qAlpha(de[x]));
        }
        xcb_create_pixmap(a_.c, 8, t.pixmap, a_.ventana, paso.width(), paso.height());
        Subir(a_.c, t.pixmap, 8, paso);
        xcb_render_create_picture(a_.c, t.imagen, t.pixmap, a_.formatos.a8, 0, nullptr);
    } else {
        xcb_create_pixmap(a_.c, 32, t.pixmap, a_.ventana, imagen.width(), imagen.height());
        Subir(a_.c, t.pixmap, 32, imagen);
        xcb_render_create_picture(a_.c, t.imagen, t.pixmap, a_.formatos.argb, 0, nullptr);
    }
    tintasServidor_[numero] = t;
}

void ComposicionX11::TintaQuitada(quint32 numero)
{
    const auto t = tintasServidor_.find(numero);
    if (t == tintasServidor_.end())
        return;
    if (Vigente())
        Liberar_Pixmap(a_.c, t->second.pixmap, t->second.imagen);
    tintasServidor_.erase(t);
}

xcb_render_picture_t ComposicionX11::Negro()
{
    if (!negro_) {
        negro_ = xcb_generate_id(a_.c);
        xcb_render_create_solid_fill(a_.c, negro_, {0, 0, 0, 0xffff});
    }
    return negro_;
}

void ComposicionX11::Mostrar(const QRegion& cambio)
{
    if (!trasero_)
        return;
    if (!hijosAlDia_) {
        hijosEnArea_ = QRegion();
        for (const QWidget* hijo : ventana_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (hijo->isVisible())
                hijosEnArea_ += hijo->geometry().intersected(area_).translated(-area_.topLeft());
        hijosAlDia_ = true;
    }
    const QRegion zona = hijosEnArea_.isEmpty() ? cambio : cambio - hijosEnArea_;
    if (zona.isEmpty())
        return;
    const QRect caja = zona.boundingRect();
    Rectangulos(zona, rects_);
    xcb_render_set_picture_clip_rectangles(a_.c, imagenTrasera_, 0, 0, rects_.size(), rects_.data());
    if (imagenFondo_)
        xcb_render_composite(a_.c, XCB_RENDER_PICT_OP_SRC, imagenFondo_, XCB_NONE, imagenTrasera_, caja.x(),
                             caja.y(), 0, 0, caja.x(), caja.y(), caja.width(), caja.height());
    else
        xcb_render_fill_rectangles(a_.c, XCB_RENDER_PICT_OP_SRC, imagenTrasera_, colorRender_, rects_.size(),
                                   rects_.data());
    for (const TintaColocada& colocada : colocadas_) {
        const auto t = tintasServidor_.find(colocada.tinta);
        if (t == tintasServidor_.end() || !caja.intersects(QRect(colocada.lugar, t->second.tamano)))
            continue;
        const Tinta& tinta = t->second;
        xcb_render_composite(a_.c, XCB_RENDER_PICT_OP_OVER, tinta.negra ? Negro() : tinta.imagen,
                             tinta.negra ? tinta.imagen : XCB_NONE, imagenTrasera_, 0, 0, 0, 0,
                             colocada.lugar.x(), colocada.lugar.y(), tinta.tamano.width(),
                             tinta.tamano.height());
    }
    // The frame goes onto the window in one copy, limited to what changed (the same rectangles, placed
    // at the area's corner).
    xcb_set_clip_rectangles(a_.c, XCB_CLIP_ORDERING_UNSORTED, gcVentana_, area_.x(), area_.y(), rects_.size(),
                            rects_.data());
    xcb_copy_area(a_.c, trasero_, a_.ventana, gcVentana_, caja.x(), caja.y(), caja.x() + area_.x(),
                  caja.y() + area_.y(), caja.width(), caja.height());
    const quint32 sinRecorte = XCB_NONE;
    xcb_change_gc(a_.c, gcVentana_, XCB_GC_CLIP_MASK, &sinRecorte);
    xcb_flush(a_.c);
}

void ComposicionX11::Reponer(const QRegion& zona)
{
    const QRegion enArea = zona.intersected(area_).translated(-area_.topLeft());
    if (hayCuadro_ && !enArea.isEmpty())
        Mostrar(enArea);
}

bool ComposicionX11::Filtrar(QObject* objeto, QEvent* evento)
{
    if (objeto == ventanaNativa_.data()) {
        if (evento->type() == QEvent::Expose && !recomposicionPendiente_) {
            // Once the window has put its own picture there.
            recomposicionPendiente_ = true;
            QTimer::singleShot(0, vigia_.get(), [this] {
                recomposicionPendiente_ = false;
                Reponer(area_);
            });
        }
        return false;
    }
    if (pintandoFranja_ || !objeto->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(objeto);
    const QPoint lugar = widget == ventana_ ? QPoint(0, 0) : widget->pos();
    switch (evento->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        hijosAlDia_ = false;
        break;
    default:
        break;
    }
    // A child that asks to be painted on its own: its part of the window is drawn again, strip by strip,
    // with everything under and over it. The toolkit tells it with an update request (and then paints
    // nothing on the screen for it; a hidden child is told too, and the part it left is drawn again).
    if (evento->type() == QEvent::UpdateRequest && widget != ventana_) {
        Pintar_En_Pantalla(widget->geometry());
        return false; // the toolkit still clears what it has marked to paint
    }
    // A paint event (of the window, or at times of a child): the toolkit does not let a widget be drawn
    // again while it is being painted, so its part is drawn in strips as soon as the event is over.
    if (evento->type() == QEvent::Paint) {
        if (pendiente_.isEmpty())
            QTimer::singleShot(0, vigia_.get(), [this] { Pintar_Pendiente(); });
        pendiente_ += static_cast<QPaintEvent*>(evento)->region().translated(lugar);
        return true;
    }
    return false;
}

void ComposicionX11::Pintar_Pendiente()
{
    const QRegion zona = pendiente_;
    pendiente_ = QRegion();
    if (ventana_->isVisible())
        Pintar_En_Pantalla(zona);
}

void ComposicionX11::Pintar_En_Pantalla(const QRegion& zona)
{
    if (!Vigente())
        return;
    pintandoFranja_ = true;
    const bool colorPropio = ventana_->autoFillBackground();
    const QColor color = ventana_->palette().color(QPalette::Window);
    for (const QRect& r : Poner_Desde_El_Servidor(zona.intersected(ventana_->rect()))) {
        for (const QRect& franja : Franjas(r)) {
            QImage imagen(franja.size(), QImage::Format_RGB32);
            // Drawn in strips, the window's own colour is part of the drawing.
            if (colorPropio)
                imagen.fill(color);
            {
                QPainter pintor(&imagen);
                ventana_->render(&pintor, QPoint(0, 0), QRegion(franja),
                                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
            }
            Poner(imagen, franja.topLeft());
        }
    }
    pintandoFranja_ = false;
}

QRegion ComposicionX11::Poner_Desde_El_Servidor(const QRegion& zona)
{
    // Only where the server keeps the background drawn 1:1 over the window.
    const auto* fondo = dynamic_cast<const ImagenEnServidor*>(fondoVentana_.get());
    if (!fondo || fondo->c != a_.c || fondo->tamano != ventana_->size() + QSize(1, 1))
        return zona;
    QRegion hijos;
    for (const QWidget* hijo : ventana_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (hijo->isVisible())
            hijos += hijo->geometry();
    // The parts with no child on them are copied from the server's background there, and the server
    // puts the last frame back on the text area; the rest is drawn here.
    const QRegion soloFondo = zona - hijos;
    if (!soloFondo.isEmpty()) {
        std::vector<xcb_rectangle_t> rects;
        Rectangulos(soloFondo, rects);
        const QRect caja = soloFondo.boundingRect();
        xcb_set_clip_rectangles(a_.c, XCB_CLIP_ORDERING_UNSORTED, gcVentana_, 0, 0, rects.size(),
                                rects.data());
        xcb_copy_area(a_.c, fondo->pixmap, a_.ventana, gcVentana_, caja.x(), caja.y(), caja.x(), caja.y(),
                      caja.width(), caja.height());
        const quint32 sinRecorte = XCB_NONE;
        xcb_change_gc(a_.c, gcVentana_, XCB_GC_CLIP_MASK, &sinRecorte);
        Reponer(soloFondo);
        xcb_flush(a_.c);
    }
    return zona & hijos;
}

void ComposicionX11::Poner(const QImage& franja, const QPoint& lugar)
{
    Poner_Imagen(a_.c, a_.ventana, gcVentana_, a_.profundidad, franja, lugar);
    xcb_flush(a_.c);
}

} // namespace

std::unique_ptr<Composicion> Composicion::Crear(QWidget* ventana)
{
    // The server composes in the screen's own pixels; a window that Qt scales (its pixels are not the
    // screen's) is composed by Qt, which draws it at the screen's resolution.
    if (ventana && ventana->devicePixelRatioF() != 1.0)
        return EnPrograma(ventana);
    if (const std::optional<Apta> apta = Conexion_Apta(ventana))
        return std::make_unique<ComposicionX11>(ventana, *apta);
    return EnPrograma(ventana);
}

} // namespace platform

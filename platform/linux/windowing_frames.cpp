// Frames composed by the X server with the RENDER extension: the background and each line's ink live in
// server pixmaps, a frame is composed into a back pixmap and copied onto the window.
#include "platform/linux/conexion_x11.h"
#include "platform/windowing.h"

#include <QGuiApplication>
#include <QWidget>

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

struct ImagenEnServidor::Datos
{
    xcb_connection_t* c = nullptr;
    xcb_pixmap_t pixmap = 0;
    xcb_render_picture_t imagen = 0;
    QSize tamano;
};

namespace {

// Pixels handed to the server as 32-bit words, whatever the image's own format.
QImage En_32_Bits(const QImage& imagen)
{
    return imagen.depth() == 32 ? imagen : imagen.convertToFormat(QImage::Format_RGB32);
}

} // namespace

std::unique_ptr<ImagenEnServidor> ImagenEnServidor::Crear(const QWidget* ventana, const QImage& imagen)
{
    if (imagen.isNull())
        return nullptr;
    return Nueva(ventana, imagen.size(),
                 [&imagen](const Datos& d, quint8 prof) { Subir(d.c, d.pixmap, prof, En_32_Bits(imagen)); });
}

std::unique_ptr<ImagenEnServidor> ImagenEnServidor::Mosaico(const QWidget* ventana, const QSize& tamano,
                                                            const QImage& tesela)
{
    if (tesela.isNull() || tamano.isEmpty())
        return nullptr;
    return Nueva(ventana, tamano, [&](const Datos& d, quint8 prof) {
        xcb_connection_t* c = d.c;
        const xcb_pixmap_t pixmap = d.pixmap;
        const xcb_pixmap_t baldosa = xcb_generate_id(c);
        xcb_create_pixmap(c, prof, baldosa, pixmap, tesela.width(), tesela.height());
        Subir(c, baldosa, prof, En_32_Bits(tesela));
        // A fill with the tile as its pattern, anchored at the pixmap's top-left corner.
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const uint32_t valores[] = {XCB_FILL_STYLE_TILED, baldosa, 0, 0};
        xcb_create_gc(c, gc, pixmap,
                      XCB_GC_FILL_STYLE | XCB_GC_TILE | XCB_GC_TILE_STIPPLE_ORIGIN_X |
                          XCB_GC_TILE_STIPPLE_ORIGIN_Y,
                      valores);
        const xcb_rectangle_t todo{0, 0, static_cast<quint16>(tamano.width()),
                                   static_cast<quint16>(tamano.height())};
        xcb_poly_fill_rectangle(c, pixmap, gc, 1, &todo);
        xcb_free_gc(c, gc);
        xcb_free_pixmap(c, baldosa);
    });
}

std::unique_ptr<ImagenEnServidor>
ImagenEnServidor::Nueva(const QWidget* ventana, const QSize& tamano,
                        const std::function<void(const Datos&, quint8)>& llenar)
{
    const std::optional<Apta> apta = Conexion_Apta(ventana);
    if (!apta || tamano.width() > 0x7fff || tamano.height() > 0x7fff)
        return nullptr;
    auto d = std::make_unique<Datos>();
    d->c = apta->c;
    d->tamano = tamano;
    d->pixmap = xcb_generate_id(d->c);
    xcb_create_pixmap(d->c, apta->profundidad, d->pixmap, apta->ventana, tamano.width(), tamano.height());
    llenar(*d, apta->profundidad);
    d->imagen = xcb_generate_id(d->c);
    xcb_render_create_picture(d->c, d->imagen, d->pixmap, apta->formatos.ventana, 0, nullptr);
    xcb_flush(d->c);
    return std::unique_ptr<ImagenEnServidor>(new ImagenEnServidor(std::move(d)));
}

ImagenEnServidor::ImagenEnServidor(std::unique_ptr<Datos> datos) : d(std::move(datos)) {}

ImagenEnServidor::~ImagenEnServidor()
{
    // The server's resources are freed only while the connection they belong to is still open.
    if (!d->c || ConexionX11() != d->c)
        return;
    xcb_render_free_picture(d->c, d->imagen);
    xcb_free_pixmap(d->c, d->pixmap);
    xcb_flush(d->c);
}

QSize ImagenEnServidor::Tamano() const
{
    return d->tamano;
}

QImage ImagenEnServidor::Leer(const QRect& parte) const
{
    const QRect r = parte.intersected(QRect(QPoint(0, 0), d->tamano));
    if (r.isEmpty() || ConexionX11() != d->c)
        return {};
    QImage imagen(r.size(), QImage::Format_RGB32);
    // In strips of at most a quarter megabyte, so that no large answer is held at once.
    const int filasPorPedido = qMax(1, 256 * 1024 / (4 * r.width()));
    for (int y = 0; y < r.height(); y += filasPorPedido) {
        const int filas = qMin(filasPorPedido, r.height() - y);
        auto respuesta =
            Preguntar<xcb_get_image_reply_t>(d->c,
                                             xcb_get_image(d->c, XCB_IMAGE_FORMAT_Z_PIXMAP, d->pixmap, r.x(),
                                                           r.y() + y, r.width(), filas, ~0u),
                                             xcb_get_image_reply);
        const qsizetype fila = qsizetype(r.width()) * 4;
        if (!respuesta || xcb_get_image_data_length(respuesta.get()) < fila * filas)
            return {};
        const quint8* datos = xcb_get_image_data(respuesta.get());
        for (int i = 0; i < filas; ++i) {
            auto* destino = reinterpret_cast<QRgb*>(imagen.scanLine(y + i));
            std::memcpy(destino, datos + i * fila, fila);
            // The server leaves the unused top byte of a 24-bit pixel undefined; an RGB32 image has it set.
            for (int x = 0; x < r.width(); ++x)
                destino[x] |= 0xff000000u;
        }
    }
    return imagen;
}

struct ComposicionEnServidor::Datos
{
    xcb_connection_t* c = nullptr;
    xcb_window_t ventana = 0;
    QRect area;
    quint8 profundidad = 0;
    Formatos formatos;
    xcb_pixmap_t trasero = 0; // the frame being composed
    xcb_render_picture_t imagenTrasera = 0;
    xcb_gcontext_t gc = 0; // copies the frame onto the window
    xcb_pixmap_t fondo = 0;
    xcb_render_picture_t imagenFondo = 0;
    xcb_render_color_t color{};
    struct Tinta
    {
        xcb_pixmap_t pixmap = 0;
        xcb_render_picture_t imagen = 0;
        QSize tamano;
        // Black ink (the show's text) is kept as its alpha alone, a quarter of the size, and composed
        // as black through it: the server's cheapest way to put text over a picture.
        bool negra = false;
    };
    std::map<quint32, Tinta> tintas;
    std::vector<xcb_rectangle_t> rects; // the rectangles of the frame being composed

    // The server's resources are freed only while the connection they belong to is still open.
    bool Vigente() const { return c && ConexionX11() == c; }

    void Liberar_Fondo()
    {
        if (fondo) {
            xcb_render_free_picture(c, imagenFondo);
            xcb_free_pixmap(c, fondo);
        }
        imagenFondo = 0;
        fondo = 0;
    }

    xcb_render_picture_t negro = 0;
    xcb_render_picture_t Negro()
    {
        if (!negro) {
            negro = xcb_generate_id(c);
            xcb_render_create_solid_fill(c, negro, {0, 0, 0, 0xffff});
        }
        return negro;
    }
};

std::unique_ptr<ComposicionEnServidor> ComposicionEnServidor::Crear(const QWidget* ventana, const QRect& area)
{
    if (area.isEmpty())
        return nullptr;
    const std::optional<Apta> apta = Conexion_Apta(ventana);
    if (!apta)
        return nullptr;
    xcb_connection_t* c = apta->c;
    const xcb_window_t id = apta->ventana;
    auto d = std::make_unique<Datos>();
    d->c = c;
    d->ventana = id;
    d->area = area;
    d->profundidad = apta->profundidad;
    d->formatos = apta->formatos;
    d->trasero = xcb_generate_id(c);
    xcb_create_pixmap(c, d->profundidad, d->trasero, id, area.width(), area.height());
    d->imagenTrasera = xcb_generate_id(c);
    xcb_render_create_picture(c, d->imagenTrasera, d->trasero, d->formatos.ventana, 0, nullptr);
    d->gc = xcb_generate_id(c);
    const quint32 sinExposicion = 0;
    xcb_create_gc(c, d->gc, d->trasero, XCB_GC_GRAPHICS_EXPOSURES, &sinExposicion);
    return std::unique_ptr<ComposicionEnServidor>(new ComposicionEnServidor(std::move(d)));
}

ComposicionEnServidor::ComposicionEnServidor(std::unique_ptr<Datos> datos) : d(std::move(datos)) {}

ComposicionEnServidor::~ComposicionEnServidor()
{
    if (!d->Vigente())
        return;
    for (const auto& [numero, tinta] : d->tintas) {
        xcb_render_free_picture(d->c, tinta.imagen);
        xcb_free_pixmap(d->c, tinta.pixmap);
    }
    d->Liberar_Fondo();
    if (d->negro)
        xcb_render_free_picture(d->c, d->negro);
    xcb_render_free_picture(d->c, d->imagenTrasera);
    xcb_free_pixmap(d->c, d->trasero);
    xcb_free_gc(d->c, d->gc);
    xcb_flush(d->c);
}

QRect ComposicionEnServidor::Area() const
{
    return d->area;
}

namespace {

xcb_render_color_t Color_Render(const QColor& color)
{
    const QColor c = color.toRgb();
    return {static_cast<quint16>(c.red() * 257), static_cast<quint16>(c.green() * 257),
            static_cast<quint16>(c.blue() * 257), 0xffff};
}

} // namespace

void ComposicionEnServidor::PonerFondo(const ImagenEnServidor& fondo, const QPoint& desde,
                                       const QColor& color)
{
    d->Liberar_Fondo();
    d->color = Color_Render(color);
    if (fondo.d->c != d->c)
        return;
    // The part under the area is copied, within the server, into a picture of the area's own size:
    // composing from it costs the server less than composing from the part of the larger picture.
    d->fondo = xcb_generate_id(d->c);
    xcb_create_pixmap(d->c, d->profundidad, d->fondo, d->ventana, d->area.width(), d->area.height());
    const xcb_gcontext_t gc = xcb_generate_id(d->c);
    const quint32 sinExposicion = 0;
    xcb_create_gc(d->c, gc, d->fondo, XCB_GC_GRAPHICS_EXPOSURES, &sinExposicion);
    xcb_copy_area(d->c, fondo.d->pixmap, d->fondo, gc, desde.x(), desde.y(), 0, 0, d->area.width(),
                  d->area.height());
    xcb_free_gc(d->c, gc);
    d->imagenFondo = xcb_generate_id(d->c);
    xcb_render_create_picture(d->c, d->imagenFondo, d->fondo, d->formatos.ventana, 0, nullptr);
}

void ComposicionEnServidor::PonerFondo(const QImage& fondo, const QColor& color)
{
    d->Liberar_Fondo();
    d->color = Color_Render(color);
    if (fondo.isNull())
        return;
    const QImage imagen = fondo.convertToFormat(QImage::Format_RGB32);
    d->fondo = xcb_generate_id(d->c);
    xcb_create_pixmap(d->c, d->profundidad, d->fondo, d->ventana, imagen.width(), imagen.height());
    Subir(d->c, d->fondo, d->profundidad, imagen);
    d->imagenFondo = xcb_generate_id(d->c);
    xcb_render_create_picture(d->c, d->imagenFondo, d->fondo, d->formatos.ventana, 0, nullptr);
}

quint32 ComposicionEnServidor::AgregarTinta(const QImage& tinta)
{
    if (tinta.isNull())
        return 0;
    const QImage imagen = tinta.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Datos::Tinta t;
    t.tamano = imagen.size();
    t.negra = d->formatos.a8 != 0 && Pixeles8(xcb_get_setup(d->c)) && Es_Negra(imagen);
    t.pixmap = xcb_generate_id(d->c);
    t.imagen = xcb_generate_id(d->c);
    if (t.negra) {
        QImage paso(imagen.size(), QImage::Format_Alpha8);
        for (int y = 0; y < imagen.height(); ++y) {
            const auto* de = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
            uchar* a = paso.scanLine(y);
            for (int x = 0; x < imagen.width(); ++x)
                a[x] = static_cast<uchar>(qAlpha(de[x]));
        }
        xcb_create_pixmap(d->c, 8, t.pixmap, d->ventana, paso.width(), paso.height());
        Subir(d->c, t.pixmap, 8, paso);
        xcb_render_create_picture(d->c, t.imagen, t.pixmap, d->formatos.a8, 0, nullptr);
    } else {
        xcb_create_pixmap(d->c, 32, t.pixmap, d->ventana, imagen.width(), imagen.height());
        Subir(d->c, t.pixmap, 32, imagen);
        xcb_render_create_picture(d->c, t.imagen, t.pixmap, d->formatos.argb, 0, nullptr);
    }
    d->tintas[t.imagen] = t;
    return t.imagen;
}

void ComposicionEnServidor::QuitarTinta(quint32 tinta)
{
    const auto t = d->tintas.find(tinta);
    if (t == d->tintas.end())
        return;
    xcb_render_free_picture(d->c, t->second.imagen);
    xcb_free_pixmap(d->c, t->second.pixmap);
    d->tintas.erase(t);
}

void ComposicionEnServidor::Componer(const QRegion& cambio, const std::vector<TintaColocada>& tintas)
{
    const QRegion zona = cambio.intersected(QRect(QPoint(0, 0), d->area.size()));
    if (zona.isEmpty())
        return;
    const QRect caja = zona.boundingRect();
    Rectangulos(zona, d->rects);
    const std::vector<xcb_rectangle_t>& rects = d->rects;
    xcb_render_set_picture_clip_rectangles(d->c, d->imagenTrasera, 0, 0, rects.size(), rects.data());
    if (d->imagenFondo)
        xcb_render_composite(d->c, XCB_RENDER_PICT_OP_SRC, d->imagenFondo, XCB_NONE, d->imagenTrasera,
                             caja.x(), caja.y(), 0, 0, caja.x(), caja.y(), caja.width(), caja.height());
    else
        xcb_render_fill_rectangles(d->c, XCB_RENDER_PICT_OP_SRC, d->imagenTrasera, d->color, rects.size(),
                                   rects.data());
    for (const TintaColocada& colocada : tintas) {
        const auto t = d->tintas.find(colocada.tinta);
        if (t == d->tintas.end() || !caja.intersects(QRect(colocada.lugar, t->second.tamano)))
            continue;
        if (t->second.negra)
            xcb_render_composite(d->c, XCB_RENDER_PICT_OP_OVER, d->Negro(), t->second.imagen,
                                 d->imagenTrasera, 0, 0, 0, 0, colocada.lugar.x(), colocada.lugar.y(),
                                 t->second.tamano.width(), t->second.tamano.height());
        else
            xcb_render_composite(d->c, XCB_RENDER_PICT_OP_OVER, t->second.imagen, XCB_NONE, d->imagenTrasera,
                                 0, 0, 0, 0, colocada.lugar.x(), colocada.lugar.y(), t->second.tamano.width(),
                                 t->second.tamano.height());
    }
    // The frame goes onto the window in one copy, limited to what changed (the same rectangles, placed
    // at the area's corner).
    xcb_set_clip_rectangles(d->c, XCB_CLIP_ORDERING_UNSORTED, d->gc, d->area.x(), d->area.y(), rects.size(),
                            rects.data());
    xcb_copy_area(d->c, d->trasero, d->ventana, d->gc, caja.x(), caja.y(), caja.x() + d->area.x(),
                  caja.y() + d->area.y(), caja.width(), caja.height());
    xcb_flush(d->c);
}

struct PintorDirecto::Datos
{
    xcb_connection_t* c = nullptr;
    xcb_window_t ventana = 0;
    quint8 profundidad = 0;
    xcb_gcontext_t gc = 0;
};

std::unique_ptr<PintorDirecto> PintorDirecto::Crear(const QWidget* ventana)
{
    const std::optional<Apta> apta = Conexion_Apta(ventana);
    if (!apta)
        return nullptr;
    auto d = std::make_unique<Datos>();
    d->c = apta->c;
    d->ventana = apta->ventana;
    d->profundidad = apta->profundidad;
    d->gc = xcb_generate_id(d->c);
    const quint32 sinExposicion = 0;
    xcb_create_gc(d->c, d->gc, d->ventana, XCB_GC_GRAPHICS_EXPOSURES, &sinExposicion);
    return std::unique_ptr<PintorDirecto>(new PintorDirecto(std::move(d)));
}

PintorDirecto::PintorDirecto(std::unique_ptr<Datos> datos) : d(std::move(datos)) {}

PintorDirecto::~PintorDirecto()
{
    if (!d->c || ConexionX11() != d->c)
        return;
    xcb_free_gc(d->c, d->gc);
    xcb_flush(d->c);
}

void PintorDirecto::Poner(const QImage& franja, const QPoint& lugar)
{
    if (franja.isNull() || franja.depth() != 32 || ConexionX11() != d->c)
        return;
    Poner_Imagen(d->c, d->ventana, d->gc, d->profundidad, franja, lugar);
    xcb_flush(d->c);
}

void PintorDirecto::PonerDelServidor(const ImagenEnServidor& imagen, const QRegion& zona)
{
    const QRegion dentro = zona.intersected(QRect(QPoint(0, 0), imagen.d->tamano));
    if (dentro.isEmpty() || ConexionX11() != d->c || imagen.d->c != d->c)
        return;
    std::vector<xcb_rectangle_t> rects;
    Rectangulos(dentro, rects);
    const QRect caja = dentro.boundingRect();
    // Clipped to the region for this copy, then the whole window again for the pictures that follow.
    xcb_set_clip_rectangles(d->c, XCB_CLIP_ORDERING_UNSORTED, d->gc, 0, 0, rects.size(), rects.data());
    xcb_copy_area(d->c, imagen.d->pixmap, d->ventana, d->gc, caja.x(), caja.y(), caja.x(), caja.y(),
                  caja.width(), caja.height());
    const quint32 sinRecorte = XCB_NONE;
    xcb_change_gc(d->c, d->gc, XCB_GC_CLIP_MASK, &sinRecorte);
    xcb_flush(d->c);
}

} // namespace platform

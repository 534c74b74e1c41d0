#include "saver/PaintSup.h"

#include <QPainter>
#include <QRegion>
#include <QScopeGuard>

namespace {

// A source drawn with 1:1 copies, tiles or a stretch; for kind 2 the screen, otherwise Picture1.
struct Fuente
{
    QImage imagen;
    int sw = 0; // the source's extent as the build measures it
    int sh = 0;
};

Fuente Tomar_Fuente(const OrigenFondo& origen)
{
    Fuente f;
    if (origen.Fondo == 2) {
        f.imagen = origen.Pantalla ? origen.Pantalla() : QImage();
        f.sw = f.imagen.width();
        f.sh = f.imagen.height();
    } else {
        // The holder's outer size plus one: the picture's size plus 5.
        f.imagen = origen.Picture1;
        f.sw = origen.ExteriorPicture1.width() + 1;
        f.sh = origen.ExteriorPicture1.height() + 1;
    }
    return f;
}

bool Se_Mosaico(const OrigenFondo& origen)
{
    return origen.Fondo != 2 && (origen.BitsPorPixel <= 8 || origen.Fondo == 3 || origen.FondoTile);
}

// The tile is the picture over the buffer's first colour: the tiles cover the whole buffer, and the
// colour shows only where the picture is transparent.
std::shared_ptr<const platform::ImagenGuardada> Mosaico(int W, int H, const Fuente& fuente,
                                                        const OrigenFondo& origen)
{
    QImage tesela(QSizeF(QSizeF(fuente.imagen.size()) * origen.Escala).toSize(), QImage::Format_RGB32);
    tesela.setDevicePixelRatio(origen.Escala);
    tesela.fill(origen.ColorInicial);
    QPainter pintor(&tesela);
    if (origen.Escala != 1)
        pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.drawImage(QRect(QPoint(0, 0), fuente.imagen.size()), fuente.imagen);
    pintor.end();
    return origen.Mosaico(QSize(W + 1, H + 1), tesela);
}

} // namespace

bool Fondo_Con_Imagen(int fondo)
{
    return fondo <= 3 || fondo == 5;
}

bool Fondo_Vacio(int fondo)
{
    return fondo == 4 || fondo == 65;
}

// A new buffer as the source's pixels are drawn into it: (W + 1) x (H + 1) of the first colour, at
// `escala` screen pixels per pixel.
QImage Nuevo_Buffer(int W, int H, const QColor& colorInicial, double escala = 1)
{
    QImage imagen(QSizeF(QSizeF(W + 1, H + 1) * escala).toSize(), QImage::Format_RGB32);
    imagen.setDevicePixelRatio(escala);
    imagen.fill(colorInicial);
    return imagen;
}

void Guardar_Buffer(FondoEnMemoria& buffer, const QImage& imagen, const GuardarImagen& guardar)
{
    buffer.Imagen = guardar(imagen);
    buffer.bmWidth = buffer.Imagen ? buffer.Imagen->Tamano().width() : 0;
    buffer.bmHeight = buffer.Imagen ? buffer.Imagen->Tamano().height() : 0;
}

void Crear_Fondo_Vacio(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla,
                       const QColor& colorInicial, const GuardarImagen& guardar)
{
    Liberar_Fondo(buffer);
    const int W = RectPantalla.Right - RectPantalla.Left;
    const int H = RectPantalla.Bottom - RectPantalla.Top;
    if (W < 0 || H < 0)
        return;
    Guardar_Buffer(buffer, Nuevo_Buffer(W, H, colorInicial), guardar);
}

void Armar_Fondo(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla, const OrigenFondo& origen)
{
    const int W = RectPantalla.Right - RectPantalla.Left;
    const int H = RectPantalla.Bottom - RectPantalla.Top;
    Liberar_Fondo(buffer);
    if (W < 0 || H < 0)
        return;
    if (!Fondo_Con_Imagen(origen.Fondo)) {
        Crear_Fondo_Vacio(buffer, RectPantalla, origen.ColorInicial, origen.Guardar);
        return;
    }
    const Fuente fuente = Tomar_Fuente(origen);
    if (origen.LimpiarFondo && origen.Fondo != 2 && origen.LimpiarReferencia)
        origen.LimpiarReferencia(W, H);
    // Picture at least as large as the screen less 4 pixels: its top-left corner, 1:1.
    const bool unoAUno = W < fuente.sw && H < fuente.sh && origen.Fondo != 2;
    if (!fuente.imagen.isNull() && !unoAUno && Se_Mosaico(origen)) {
        // Tiled where the buffer is kept, from the one tile: the whole picture is never drawn here.
        buffer.Imagen = Mosaico(W, H, fuente, origen);
        buffer.bmWidth = W + 1;
        buffer.bmHeight = H + 1;
        return;
    }
    QImage imagen = Nuevo_Buffer(W, H, origen.ColorInicial, origen.Escala);
    const auto guardar = qScopeGuard([&] { Guardar_Buffer(buffer, imagen, origen.Guardar); });
    if (fuente.imagen.isNull())
        return;
    QPainter pintor(&imagen);
    if (unoAUno) {
        pintor.drawImage(QPoint(0, 0), fuente.imagen, QRect(0, 0, W, H));
        return;
    }
    // Stretched without the last 10 columns and rows of the extent: for a picture, its last 5.
    const int anchoFuente = fuente.sw - 10, altoFuente = fuente.sh - 10;
    if (anchoFuente < 1 || altoFuente < 1)
        return;
    pintor.drawImage(QRect(0, 0, W, H), fuente.imagen, QRect(0, 0, anchoFuente, altoFuente));
}

QImage FondoEnMemoria::Parte(const QRect& parte) const
{
    return Imagen ? Imagen->Leer(parte) : QImage();
}

void Pintar_Fondo(const FondoEnMemoria& buffer, QPainter& ventana, const QSize& cliente, const QRegion& zona)
{
    if (!buffer.Existe())
        return;
    const QRect destino(0, 0, cliente.width() + 1, cliente.height() + 1);
    const QRect origen(0, 0, buffer.bmWidth, buffer.bmHeight);
    if (destino.size() != origen.size()) {
        buffer.Imagen->Pintar(ventana, destino, origen);
        return;
    }
    // 1:1, only the painted part: where the display server keeps the buffer, only that part is read back.
    const QRegion partes = zona.isEmpty() ? QRegion(destino) : zona.intersected(destino);
    for (const QRect& r : partes)
        buffer.Imagen->Pintar(ventana, r, r);
}

void Liberar_Fondo(FondoEnMemoria& buffer)
{
    buffer = FondoEnMemoria{};
}

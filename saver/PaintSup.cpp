#include "saver/PaintSup.h"

#include <QPainter>
#include <QRegion>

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

void Mosaico(QPainter& pintor, const QImage& tile, int W, int H)
{
    const int w = tile.width(), h = tile.height();
    if (w < 1 || h < 1)
        return;
    for (int x = 0; x <= W; x += w)
        for (int y = 0; y <= H; y += h)
            pintor.drawImage(x, y, tile);
}

// The tiled buffer made by the display server from one tile: the same pixels as Mosaico draws over
// the buffer's first colour, without the whole picture ever existing here.
bool Mosaico_En_Servidor(FondoEnMemoria& buffer, int W, int H, const Fuente& fuente,
                         const OrigenFondo& origen)
{
    if (!origen.MosaicoEnServidor)
        return false;
    QImage tesela(fuente.imagen.size(), QImage::Format_RGB32);
    tesela.fill(origen.ColorInicial);
    QPainter(&tesela).drawImage(QPoint(0, 0), fuente.imagen);
    buffer.EnServidor = origen.MosaicoEnServidor(QSize(W + 1, H + 1), tesela);
    if (!buffer.EnServidor)
        return false;
    buffer.bmWidth = W + 1;
    buffer.bmHeight = H + 1;
    return true;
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

void Crear_Fondo_Vacio(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla,
                       const QColor& colorInicial)
{
    Liberar_Fondo(buffer);
    const int W = RectPantalla.Right - RectPantalla.Left;
    const int H = RectPantalla.Bottom - RectPantalla.Top;
    if (W < 0 || H < 0)
        return;
    buffer.Imagen = QImage(W + 1, H + 1, QImage::Format_RGB32);
    buffer.Imagen.fill(colorInicial);
    buffer.bmWidth = buffer.Imagen.width();
    buffer.bmHeight = buffer.Imagen.height();
}

void Armar_Fondo(FondoEnMemoria& buffer, const platform::Rectangulo& RectPantalla, const OrigenFondo& origen)
{
    const int W = RectPantalla.Right - RectPantalla.Left;
    const int H = RectPantalla.Bottom - RectPantalla.Top;
    Liberar_Fondo(buffer);
    if (W < 0 || H < 0)
        return;
    if (!Fondo_Con_Imagen(origen.Fondo)) {
        Crear_Fondo_Vacio(buffer, RectPantalla, origen.ColorInicial);
        return;
    }
    const Fuente fuente = Tomar_Fuente(origen);
    if (origen.LimpiarFondo && origen.Fondo != 2 && origen.LimpiarReferencia)
        origen.LimpiarReferencia(W, H);
    // Picture at least as large as the screen less 4 pixels: its top-left corner, 1:1.
    const bool unoAUno = W < fuente.sw && H < fuente.sh && origen.Fondo != 2;
    if (!fuente.imagen.isNull() && !unoAUno && Se_Mosaico(origen) &&
        Mosaico_En_Servidor(buffer, W, H, fuente, origen))
        return;
    Crear_Fondo_Vacio(buffer, RectPantalla, origen.ColorInicial);
    if (!buffer.Existe() || fuente.imagen.isNull())
        return;

    QPainter pintor(&buffer.Imagen);
    if (unoAUno) {
        pintor.drawImage(QPoint(0, 0), fuente.imagen, QRect(0, 0, W, H));
        return;
    }
    if (Se_Mosaico(origen)) {
        Mosaico(pintor, fuente.imagen, W, H);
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
    if (EnServidor)
        return EnServidor->Leer(parte);
    const QRect dentro = parte.intersected(Imagen.rect());
    return dentro.isEmpty() ? QImage() : Imagen.copy(dentro);
}

void Pintar_Fondo(const FondoEnMemoria& buffer, QPainter& ventana, const QSize& cliente, const QRegion& zona)
{
    if (!buffer.Existe())
        return;
    const QRect destino(0, 0, cliente.width() + 1, cliente.height() + 1);
    const QRect origen(0, 0, buffer.bmWidth, buffer.bmHeight);
    if (!buffer.EnServidor) {
        ventana.drawImage(destino, buffer.Imagen, origen);
        return;
    }
    // Kept by the server: only the painted part is read back, one rectangle at a time.
    if (destino.size() != origen.size()) {
        ventana.drawImage(destino, buffer.Parte(origen));
        return;
    }
    // In strips of about a quarter megabyte, so that a whole-window paint never holds the whole picture.
    const QRegion partes = zona.isEmpty() ? QRegion(destino) : zona.intersected(destino);
    for (const QRect& r : partes)
        for (const QRect& franja : Franjas(r)) {
            const QImage parte = buffer.Parte(franja);
            if (!parte.isNull())
                ventana.drawImage(franja.topLeft(), parte);
        }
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

void Fondo_Al_Servidor(FondoEnMemoria& buffer, const QWidget* ventana)
{
    if (buffer.Imagen.isNull())
        return;
    std::shared_ptr<const platform::ImagenEnServidor> enServidor =
        platform::ImagenEnServidor::Crear(ventana, buffer.Imagen);
    if (!enServidor)
        return;
    buffer.EnServidor = std::move(enServidor);
    buffer.Imagen = QImage();
}

void Liberar_Fondo(FondoEnMemoria& buffer)
{
    buffer = FondoEnMemoria{};
}

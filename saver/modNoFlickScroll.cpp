#include "saver/modNoFlickScroll.h"

#include "saver/frmSSaver.h"
#include "saver/vSSaver.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegion>

#include <vector>

qint32 PosY = 0;
bool MovimientoIniciado = false;
qint64 CuadrosMostrados = 0;

namespace {

// The snapshot of the background under the text area, and the rectangle it was taken for.
QImage fondoTexto;
QRect rectFondoTexto;
qint64 origenFondoTexto = 0; // the buffer's cache key when the snapshot was taken
qint64 versionFondoTexto = 0;

// The frame surface and the line font are kept between steps.
QImage cuadro;
QRect rectCuadro;
QFont fuenteRenglon;
QString claveFuenteRenglon;

// Lines already drawn, kept while they stay in sight: drawing text is most of the cost of a step,
// and a line looks the same at every position. Valid for one set of lines, font and alignment.
QHash<int, QImage> renglonesDibujados;
// The bands of the frame on the window that hold lines.
QRegion bandasMostradas;
QString claveRenglonesDibujados;

// What the frame on the window shows, so that an identical frame is not put there again.
struct CuadroMostrado
{
    qint32 y = 0;
    qint64 renglones = -1;
    qint64 fondo = -1;
    int alineacion = 0;
    bool visible = false;
    QRect area;
    bool operator==(const CuadroMostrado&) const = default;
};
CuadroMostrado mostrado;

QRect Rect(const platform::Rectangulo& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Height of one line of text in the window's font, in twips.
double Alto_Renglon_Twips(const frmSSaver& ventana)
{
    return QFontMetrics(ventana.FuenteTexto()).height() * ventana.ty();
}

// The font a line is drawn in: the window's face, weight and slant at a character height of
// dots-per-inch x points / 72 pixels.
const QFont& Fuente_Renglon(const frmSSaver& ventana)
{
    const QFont base = ventana.FuenteTexto();
    const int alto = static_cast<int>(Redondear(ventana.logicalDpiY() * base.pointSizeF() / 72.0));
    const QString clave = base.toString() + QLatin1Char('/') + QString::number(alto);
    if (clave != claveFuenteRenglon) {
        fuenteRenglon = QFont(base.family().left(31));
        fuenteRenglon.setPixelSize(qMax(1, alto));
        fuenteRenglon.setBold(base.bold());
        fuenteRenglon.setItalic(base.italic());
        fuenteRenglon.setUnderline(base.underline());
        fuenteRenglon.setStrikeOut(base.strikeOut());
        claveFuenteRenglon = clave;
    }
    return fuenteRenglon;
}

qint32 Posicion_Inicial(const platform::Rectangulo& area, const frmSSaver& ventana)
{
    return static_cast<qint32>(Redondear((area.Bottom - area.Top) * ventana.ty()));
}

} // namespace

void Mover_Texto(frmSSaver& ventana, const platform::Rectangulo& area, qint16 paso, int alineacion)
{
    if (!MovimientoIniciado) {
        PosY = Posicion_Inicial(area, ventana);
        MovimientoIniciado = true;
    }
    // The frame is drawn before the move, so each step shows the position the previous one reached
    // and the step that finds the text gone still draws one last, empty frame.
    Dibujar_Cuadro(ventana, area, static_cast<qint32>(Redondear(PosY / ventana.ty())), alineacion);
    const double TH = Alto_Renglon_Twips(ventana);
    const int n = UltimoRenglon + 1;
    if (PosY >= -(n * TH)) {
        PosY -= paso;
        return;
    }
    if (Opciones.TesvoAMostrar != 0 || Opciones.Rotacion != 0 || NoHayTesvos) {
        PosY = Posicion_Inicial(area, ventana);
        return;
    }
    MovimientoIniciado = false;
    Mostrar_Tesvo(0);
}

void Dibujar_Cuadro(frmSSaver& ventana, const platform::Rectangulo& area, qint32 y, int alineacion)
{
    const QRect zona = Rect(area);
    const CuadroMostrado este{y, VersionRenglones, versionFondoTexto, alineacion, ventana.isVisible(), zona};
    if (este == mostrado && !cuadro.isNull())
        return;
    // Only the bands of the lines in sight now and in the frame before change; the rest of the frame
    // is the snapshot already. A new snapshot or area renews the whole frame.
    const bool entero = cuadro.size() != zona.size() || este.fondo != mostrado.fondo ||
                        este.area != mostrado.area || este.visible != mostrado.visible;
    if (cuadro.size() != zona.size())
        cuadro = QImage(zona.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    const double h = Alto_Renglon_Twips(ventana) / ventana.ty();
    const int altoRenglon = qMax(1, static_cast<int>(Redondear(h)));
    Fuente_Renglon(ventana);
    const QString clave = QStringLiteral("%1/%2/%3/%4/%5")
                              .arg(VersionRenglones)
                              .arg(claveFuenteRenglon)
                              .arg(alineacion)
                              .arg(zona.width())
                              .arg(h);
    if (clave != claveRenglonesDibujados) {
        renglonesDibujados.clear();
        claveRenglonesDibujados = clave;
    }
    struct EnVista
    {
        int d;
        int arriba;
    };
    std::vector<EnVista> enVista;
    QRegion bandas;
    for (int d = 0; d <= UltimoRenglon && d < Renglones.size(); ++d) {
        const int arriba = static_cast<int>(Redondear(y + d * h));
        if (Renglones[d].isEmpty() || arriba < -h || arriba > zona.height() || !ventana.isVisible())
            continue;
        enVista.push_back({d, arriba});
        bandas += QRect(0, arriba, zona.width(), altoRenglon);
    }
    const QRegion cambio =
        (entero ? QRegion(cuadro.rect()) : (bandas + bandasMostradas)).intersected(cuadro.rect());
    {
        QPainter pintor(&cuadro);
        pintor.setClipRegion(cambio);
        if (fondoTexto.isNull())
            pintor.fillRect(cuadro.rect(), ventana.palette().color(QPalette::Window));
        else
            pintor.drawImage(0, 0, fondoTexto);
        QHash<int, QImage> dibujados;
        for (const EnVista& renglon : enVista) {
            QImage imagen = renglonesDibujados.value(renglon.d);
            if (imagen.isNull()) {
                imagen = QImage(zona.width(), altoRenglon, QImage::Format_ARGB32_Premultiplied);
                imagen.fill(Qt::transparent);
                QPainter pintorRenglon(&imagen);
                Dibujar_Renglon(ventana, Renglones[renglon.d], pintorRenglon, alineacion, zona.width(), 0);
            }
            pintor.drawImage(0, renglon.arriba, imagen);
            dibujados.insert(renglon.d, imagen);
        }
        renglonesDibujados = std::move(dibujados);
    }
    bandasMostradas = bandas;
    rectCuadro = zona;
    mostrado = este;
    ++CuadrosMostrados;
    if (!cambio.isEmpty())
        ventana.repaint(cambio.translated(zona.topLeft()));
}

void Dibujar_Renglon(frmSSaver& ventana, const QString& renglon, QPainter& cuadro, int alineacion, int ancho,
                     int arriba)
{
    if (!ventana.isVisible() || renglon.isEmpty())
        return;
    const double h = Alto_Renglon_Twips(ventana) / ventana.ty();
    const QRect rect(0, arriba, ancho, static_cast<int>(Redondear(h)));
    const Qt::Alignment horizontal =
        alineacion == 2 ? Qt::AlignHCenter : (alineacion == 3 ? Qt::AlignRight : Qt::AlignLeft);
    cuadro.save();
    cuadro.setClipRect(rect);
    cuadro.setFont(Fuente_Renglon(ventana));
    cuadro.setPen(ventana.palette().color(QPalette::WindowText));
    cuadro.drawText(rect, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextSingleLine), renglon);
    cuadro.restore();
}

void Tomar_Fondo_Texto(frmSSaver& ventana, const platform::Rectangulo& area)
{
    if (!ventana.isVisible())
        return;
    const QRect zona = Rect(area);
    const QImage& buffer = ventana.BufferFondo.Imagen;
    // The same part of an unchanged buffer gives the same snapshot; keeping it lets identical
    // frames be recognised.
    if (!fondoTexto.isNull() && zona == rectFondoTexto && buffer.cacheKey() == origenFondoTexto)
        return;
    Liberar_Fondo_Texto();
    rectFondoTexto = zona;
    if (buffer.isNull())
        return;
    fondoTexto = buffer.copy(zona);
    origenFondoTexto = buffer.cacheKey();
    ++versionFondoTexto;
}

void Liberar_Fondo_Texto()
{
    if (fondoTexto.isNull())
        return;
    fondoTexto = QImage();
    rectFondoTexto = QRect();
    ++versionFondoTexto;
}

void Pintar_Cuadro(QPainter& pintor)
{
    if (!cuadro.isNull())
        pintor.drawImage(rectCuadro.topLeft(), cuadro, QRect(QPoint(0, 0), rectCuadro.size()));
}

bool Cuadro_Cubre(const QRect& zona)
{
    return !cuadro.isNull() && rectCuadro.contains(zona);
}

#include "saver/modNoFlickScroll.h"

#include "saver/frmSSaver.h"
#include "saver/vSSaver.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <tuple>
#include <vector>

qint32 PosY = 0;
bool MovimientoIniciado = false;
qint64 CuadrosMostrados = 0;

namespace {

// The snapshot of the background under the text area, and the rectangle it was taken for. It shares
// the background buffer's pixels (no copy): the buffer is never drawn into once built, and a rebuilt
// buffer is a new image, so the snapshot keeps showing the old one until it is taken again.
QImage fondoTexto;
QRect rectFondoTexto;
// The same when the display server keeps the background buffer: the frames are composed from it there.
std::shared_ptr<const platform::ImagenEnServidor> fondoTextoEnServidor;

// The snapshot's pixels as an image of their own size, without copying them.
QImage Vista_Fondo_Texto()
{
    const QRect parte = rectFondoTexto.intersected(fondoTexto.rect());
    if (fondoTexto.isNull() || parte.isEmpty())
        return {};
    return QImage(fondoTexto.constScanLine(parte.top()) + qsizetype(parte.left()) * 4, parte.width(),
                  parte.height(), fondoTexto.bytesPerLine(), fondoTexto.format());
}
qint64 origenFondoTexto = 0; // the buffer's cache key when the snapshot was taken
qint64 versionFondoTexto = 0;

// What the window's font gives the motion, kept between steps and measured again only when the font
// or the display's resolution changes: the line height and the font the lines are drawn in.
struct MedidasTexto
{
    QFont base;
    int dpi = 0;
    double ty = 0;
    double altoTwips = 0; // one line of text
    QFont renglon;        // the font of Dibujar_Renglon
    qint64 version = 0;   // changes with every new measure
};
MedidasTexto medidas;

// A line drawn once: only the part of it that holds ink, and where that part sits in the line's box.
// Drawing text is most of the cost of a step, and a line looks the same at every position, so each
// line is drawn once and kept while it stays in sight. Valid for one set of lines, font and alignment.
struct RenglonDibujado
{
    QImage tinta;
    QPoint origen;
    quint32 tintaEnServidor = 0; // the same ink held by the display server, when it composes
};
QHash<int, RenglonDibujado> renglonesDibujados;
// What the kept lines were drawn for.
struct ClaveRenglones
{
    qint64 renglones = -1;
    qint64 fuente = -1;
    int alineacion = 0;
    int ancho = 0;
    double alto = 0;
    bool operator==(const ClaveRenglones&) const = default;
};
ClaveRenglones claveRenglonesDibujados;

// The frame on the window: its area, its colour when there is no snapshot, and the ink of each line in
// sight with the rectangle it covers (relative to the area). Painting the window's text area puts the
// snapshot there and the ink over it.
struct RenglonEnCuadro
{
    QRect rect;
    RenglonDibujado dibujado;
};
struct Cuadro
{
    bool existe = false;
    QRect area;
    QColor color;
    std::vector<RenglonEnCuadro> renglones;
};
Cuadro cuadro;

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

// Where the display server can compose the frames, the snapshot and each line's ink are handed to it
// once and a step only tells it where the lines are now: no pixels leave this program. The window's
// own picture of the area then falls behind the frames on the screen; when the display shows that
// picture again (the window was covered and is uncovered), the server puts the whole frame back.
std::unique_ptr<platform::ComposicionEnServidor> servidor;
std::unique_ptr<QObject> vigiaExposicion;
bool recomposicionPendiente = false;
const frmSSaver* ventanaServidor = nullptr;
QRect zonaSinServidor; // an area the server was asked for and could not compose
qint64 fondoEnServidor = -1;

QRect Rect(const platform::Rectangulo& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

const MedidasTexto& Medidas_Texto(const frmSSaver& ventana)
{
    const QFont base = ventana.FuenteTexto();
    const int dpi = ventana.logicalDpiY();
    // An unchanged font is the same shared copy: checking that first spares a field-by-field comparison
    // (family names compared letter by letter) at every step.
    if (medidas.version != 0 && dpi == medidas.dpi && ventana.ty() == medidas.ty &&
        (base.isCopyOf(medidas.base) || base == medidas.base))
        return medidas;
    medidas.base = base;
    medidas.dpi = dpi;
    medidas.ty = ventana.ty();
    // Height of one line of text in the window's font, in twips.
    medidas.altoTwips = QFontMetrics(base).height() * ventana.ty();
    // The font a line is drawn in: the window's face, weight and slant at a character height of
    // dots-per-inch x points / 72 pixels.
    const int alto = static_cast<int>(Redondear(dpi * base.pointSizeF() / 72.0));
    medidas.renglon = QFont(base.family().left(31));
    medidas.renglon.setPixelSize(qMax(1, alto));
    medidas.renglon.setBold(base.bold());
    medidas.renglon.setItalic(base.italic());
    medidas.renglon.setUnderline(base.underline());
    medidas.renglon.setStrikeOut(base.strikeOut());
    ++medidas.version;
    return medidas;
}

double Alto_Renglon_Twips(const frmSSaver& ventana)
{
    return Medidas_Texto(ventana).altoTwips;
}

qint32 Posicion_Inicial(const platform::Rectangulo& area, const frmSSaver& ventana)
{
    return static_cast<qint32>(Redondear((area.Bottom - area.Top) * ventana.ty()));
}

// The smallest rectangle holding every pixel of `imagen` that is not fully transparent.
QRect Rect_Tinta(const QImage& imagen)
{
    int arriba = imagen.height(), abajo = -1, izquierda = imagen.width(), derecha = -1;
    for (int y = 0; y < imagen.height(); ++y) {
        const auto* fila = reinterpret_cast<const QRgb*>(imagen.constScanLine(y));
        int x0 = 0;
        while (x0 < imagen.width() && qAlpha(fila[x0]) == 0)
            ++x0;
        if (x0 == imagen.width())
            continue;
        int x1 = imagen.width() - 1;
        while (qAlpha(fila[x1]) == 0)
            --x1;
        arriba = qMin(arriba, y);
        abajo = y;
        izquierda = qMin(izquierda, x0);
        derecha = qMax(derecha, x1);
    }
    return abajo < 0 ? QRect() : QRect(QPoint(izquierda, arriba), QPoint(derecha, abajo));
}

// Draws line `d` once, in a box as wide as the area and one line high, and keeps its ink.
RenglonDibujado Dibujar_Renglon_Una_Vez(frmSSaver& ventana, int d, int alineacion, int ancho, int alto)
{
    QImage imagen(ancho, alto, QImage::Format_ARGB32_Premultiplied);
    imagen.fill(Qt::transparent);
    {
        QPainter pintor(&imagen);
        Dibujar_Renglon(ventana, Renglones[d], pintor, alineacion, ancho, 0);
    }
    const QRect tinta = Rect_Tinta(imagen);
    if (tinta.isEmpty())
        return {};
    return {imagen.copy(tinta), tinta.topLeft()};
}

void Quitar_Tintas_Del_Servidor(const QHash<int, RenglonDibujado>& renglones)
{
    if (!servidor)
        return;
    for (const RenglonDibujado& r : renglones)
        if (r.tintaEnServidor)
            servidor->QuitarTinta(r.tintaEnServidor);
}

// The lines of the frame as the server places them; the list keeps its storage from step to step.
const std::vector<platform::ComposicionEnServidor::TintaColocada>& Tintas_Colocadas()
{
    static std::vector<platform::ComposicionEnServidor::TintaColocada> tintas;
    tintas.clear();
    for (const RenglonEnCuadro& renglon : cuadro.renglones)
        tintas.push_back({renglon.dibujado.tintaEnServidor, renglon.rect.topLeft()});
    return tintas;
}

// The lines in sight, built at each step into the storage of the list the frame before used.
std::vector<RenglonEnCuadro> renglonesLibres;

// The server puts the whole frame on the window again.
void Recomponer()
{
    recomposicionPendiente = false;
    if (servidor && cuadro.existe)
        servidor->Componer(QRect(QPoint(0, 0), cuadro.area.size()), Tintas_Colocadas());
}

// Watches the window for the display showing it again; the frame is put back once the window has
// put its own picture there.
class VigiaExposicion : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* evento) override
    {
        if (evento->type() == QEvent::Expose && !recomposicionPendiente) {
            recomposicionPendiente = true;
            QTimer::singleShot(0, this, Recomponer);
        }
        return false;
    }
};

// Makes sure the server composes for this window and area when it can.
void Preparar_Servidor(const frmSSaver& ventana, const QRect& zona)
{
    const bool sirve = servidor && ventanaServidor == &ventana && servidor->Area() == zona;
    if (sirve || (!servidor && (zona == zonaSinServidor || !ventana.isVisible())))
        return;
    Liberar_Composicion();
    if (!ventana.isVisible())
        return;
    servidor = platform::ComposicionEnServidor::Crear(&ventana, zona);
    ventanaServidor = servidor ? &ventana : nullptr;
    zonaSinServidor = servidor ? QRect() : zona;
    if (servidor && ventana.windowHandle()) {
        vigiaExposicion = std::make_unique<VigiaExposicion>();
        ventana.windowHandle()->installEventFilter(vigiaExposicion.get());
    }
}

} // namespace

void Liberar_Composicion()
{
    // The inks belong to the server that is going away: the lines are drawn again when needed.
    Quitar_Tintas_Del_Servidor(renglonesDibujados);
    renglonesDibujados.clear();
    claveRenglonesDibujados = {};
    vigiaExposicion.reset();
    recomposicionPendiente = false;
    servidor.reset();
    ventanaServidor = nullptr;
    fondoEnServidor = -1;
    cuadro = {};
}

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

int Pasos_Sin_Cambio(const frmSSaver& ventana, qint16 paso, int maximo)
{
    if (!MovimientoIniciado || !cuadro.existe)
        return 0;
    // The same tests as Mover_Texto: a step draws the frame at its position, then moves on while the
    // text is still (partly) in or below the area.
    const double TH = Alto_Renglon_Twips(ventana);
    const double fin = -((UltimoRenglon + 1) * TH);
    qint32 p = PosY;
    int pasos = 0;
    while (pasos < maximo && static_cast<qint32>(Redondear(p / ventana.ty())) == mostrado.y && p >= fin) {
        p -= paso;
        ++pasos;
    }
    return pasos;
}

namespace {

// The boxes of the lines in the frame before and now, as one region. A line that only moved up or down
// keeps its left edge and width, so its two boxes, where they overlap or touch, make one rectangle:
// the region is built from half as many pieces, each added at a cost that grows with the region.
QRegion Cajas_Cambiadas(const std::vector<RenglonEnCuadro>& antes, const std::vector<RenglonEnCuadro>& ahora)
{
    std::vector<QRect> cajas;
    cajas.reserve(antes.size() + ahora.size());
    for (const auto* renglones : {&antes, &ahora})
        for (const RenglonEnCuadro& renglon : *renglones)
            cajas.push_back(renglon.rect);
    std::sort(cajas.begin(), cajas.end(), [](const QRect& a, const QRect& b) {
        return std::tuple(a.left(), a.width(), a.top()) < std::tuple(b.left(), b.width(), b.top());
    });
    QRegion region;
    for (std::size_t i = 0; i < cajas.size();) {
        QRect caja = cajas[i++];
        while (i < cajas.size() && cajas[i].left() == caja.left() && cajas[i].width() == caja.width() &&
               cajas[i].top() <= caja.bottom() + 1)
            caja = caja.united(cajas[i++]);
        region += caja;
    }
    return region;
}

} // namespace

void Dibujar_Cuadro(frmSSaver& ventana, const platform::Rectangulo& area, qint32 y, int alineacion)
{
    const QRect zona = Rect(area);
    const CuadroMostrado este{y, VersionRenglones, versionFondoTexto, alineacion, ventana.isVisible(), zona};
    if (este == mostrado && cuadro.existe)
        return;
    Preparar_Servidor(ventana, zona);
    if (servidor && fondoEnServidor != versionFondoTexto) {
        const QColor color = ventana.palette().color(QPalette::Window);
        if (fondoTextoEnServidor)
            servidor->PonerFondo(*fondoTextoEnServidor, rectFondoTexto.topLeft(), color);
        else
            servidor->PonerFondo(Vista_Fondo_Texto(), color);
        fondoEnServidor = versionFondoTexto;
    }
    const double h = Alto_Renglon_Twips(ventana) / ventana.ty();
    const int altoRenglon = qMax(1, static_cast<int>(Redondear(h)));
    const ClaveRenglones clave{VersionRenglones, Medidas_Texto(ventana).version, alineacion, zona.width(), h};
    if (clave != claveRenglonesDibujados) {
        Quitar_Tintas_Del_Servidor(renglonesDibujados);
        renglonesDibujados.clear();
        claveRenglonesDibujados = clave;
    }
    std::vector<RenglonEnCuadro> enVista = std::move(renglonesLibres);
    enVista.clear();
    // The lines in sight are a run of consecutive numbers; lines drawn before and now out of sight go.
    int primero = -1, ultimo = -2;
    for (int d = 0; d <= UltimoRenglon && d < Renglones.size() && ventana.isVisible(); ++d) {
        const int arriba = static_cast<int>(Redondear(y + d * h));
        if (Renglones[d].isEmpty() || arriba < -h || arriba > zona.height())
            continue;
        if (primero < 0)
            primero = d;
        ultimo = d;
        auto dibujado = renglonesDibujados.find(d);
        if (dibujado == renglonesDibujados.end()) {
            RenglonDibujado nuevo =
                Dibujar_Renglon_Una_Vez(ventana, d, alineacion, zona.width(), altoRenglon);
            if (servidor)
                nuevo.tintaEnServidor = servidor->AgregarTinta(nuevo.tinta);
            dibujado = renglonesDibujados.insert(d, nuevo);
        }
        const RenglonDibujado& renglon = *dibujado;
        if (!renglon.tinta.isNull())
            enVista.push_back({QRect(renglon.origen + QPoint(0, arriba), renglon.tinta.size()), renglon});
    }
    for (auto r = renglonesDibujados.begin(); r != renglonesDibujados.end();) {
        if (r.key() >= primero && r.key() <= ultimo) {
            ++r;
            continue;
        }
        if (servidor && r->tintaEnServidor)
            servidor->QuitarTinta(r->tintaEnServidor);
        r = renglonesDibujados.erase(r);
    }

    // Only the ink of the lines in sight now and in the frame before changes; the rest of the area
    // already shows the snapshot. A new snapshot or area renews the whole area.
    const QRect enArea(QPoint(0, 0), zona.size());
    const bool entero = !cuadro.existe || este.fondo != mostrado.fondo || este.area != mostrado.area ||
                        este.visible != mostrado.visible;
    const QRegion cambio = entero ? QRegion(enArea) : Cajas_Cambiadas(cuadro.renglones, enVista) & enArea;
    // The window's colour is asked for only when the whole area is renewed: asking resolves the
    // window's active state through the style, too much for every step.
    const QColor color = entero ? ventana.palette().color(QPalette::Window) : cuadro.color;
    renglonesLibres = std::move(cuadro.renglones);
    cuadro = {true, zona, color, std::move(enVista)};
    mostrado = este;
    ++CuadrosMostrados;
    if (cambio.isEmpty())
        return;
    if (servidor)
        servidor->Componer(cambio, Tintas_Colocadas());
    else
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
    cuadro.setFont(Medidas_Texto(ventana).renglon);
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
    const std::shared_ptr<const platform::ImagenEnServidor>& enServidor = ventana.BufferFondo.EnServidor;
    // The same part of an unchanged buffer gives the same snapshot; keeping it lets identical
    // frames be recognised.
    if (zona == rectFondoTexto && ((!fondoTexto.isNull() && buffer.cacheKey() == origenFondoTexto) ||
                                   (fondoTextoEnServidor && enServidor == fondoTextoEnServidor)))
        return;
    Liberar_Fondo_Texto();
    rectFondoTexto = zona;
    if (enServidor) {
        fondoTextoEnServidor = enServidor;
        ++versionFondoTexto;
        return;
    }
    if (buffer.isNull())
        return;
    fondoTexto = buffer.depth() == 32 ? buffer : buffer.convertToFormat(QImage::Format_RGB32);
    origenFondoTexto = buffer.cacheKey();
    ++versionFondoTexto;
}

void Liberar_Fondo_Texto()
{
    if (fondoTexto.isNull() && !fondoTextoEnServidor)
        return;
    fondoTexto = QImage();
    fondoTextoEnServidor.reset();
    rectFondoTexto = QRect();
    ++versionFondoTexto;
}

void Pintar_Cuadro(QPainter& pintor, const QRegion& zona)
{
    if (!cuadro.existe)
        return;
    // Each rectangle is painted with a clip of its own: with a plain rectangle as the clip, the
    // snapshot and the ink are copied and blended row by row without going through the general
    // clipping path, which is what keeps a step cheap.
    pintor.save();
    const QPoint origen = cuadro.area.topLeft();
    const auto pintar = [&](const QRect& rect) {
        pintor.setClipRect(rect);
        const QRect enArea = rect.translated(-origen);
        const QRect enFondo = enArea.translated(rectFondoTexto.topLeft());
        if (fondoTextoEnServidor)
            pintor.drawImage(rect.topLeft(), fondoTextoEnServidor->Leer(enFondo));
        else if (fondoTexto.isNull())
            pintor.fillRect(rect, cuadro.color);
        else
            pintor.drawImage(rect.topLeft(), fondoTexto, enFondo);
        for (const RenglonEnCuadro& renglon : cuadro.renglones)
            if (renglon.rect.intersects(enArea))
                pintor.drawImage(renglon.rect.topLeft() + origen, renglon.dibujado.tinta);
    };
    for (const QRect& rect : zona.intersected(cuadro.area)) {
        if (!fondoTextoEnServidor) {
            pintar(rect);
            continue;
        }
        // The background read back from the server a strip at a time.
        for (const QRect& franja : Franjas(rect))
            pintar(franja);
    }
    pintor.restore();
}

bool Reponer_Cuadro(const QRegion& zona)
{
    if (!cuadro.existe)
        return true;
    if (!servidor)
        return false;
    const QRegion enArea = zona.intersected(cuadro.area).translated(-cuadro.area.topLeft());
    if (!enArea.isEmpty())
        servidor->Componer(enArea, Tintas_Colocadas());
    return true;
}

bool Cuadro_Cubre(const QRect& zona)
{
    return cuadro.existe && cuadro.area.contains(zona);
}

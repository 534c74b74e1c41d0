#include "saver/modNoFlickScroll.h"

#include "saver/frmSSaver.h"
#include "saver/vSSaver.h"
#include "shared/Numeros.h"
#include "shared/Opciones.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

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

// A line drawn once: the part of it that holds ink, handed to the window's composition, and where that
// part sits in the line's box. Drawing text is most of the cost of a step, and a line looks the same at
// every position, so each line is drawn once and kept while it stays in sight. Valid for one set of
// lines, font and alignment.
struct RenglonDibujado
{
    quint32 tinta = 0; // 0: the line holds no ink
    QPoint origen;
    QSize tamano;
};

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

// A line in the frame on the window: the rectangle its ink covers (relative to the area).
struct RenglonEnCuadro
{
    QRect rect;
    quint32 tinta = 0;
};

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

// The module's state, for the one saver window: the position of the text, the snapshot of the
// background under the text area, and what the window's composition was handed for the frames.
struct EstadoMovimiento
{
    qint32 PosY = 0;
    bool MovimientoIniciado = false;
    qint64 CuadrosMostrados = 0;

    // The snapshot: the background buffer's picture (shared, not copied: the buffer is never drawn into
    // once built, and a rebuilt buffer is a new picture) and the rectangle it was taken for.
    std::shared_ptr<const platform::ImagenGuardada> fondoTexto;
    QRect rectFondoTexto;
    qint64 versionFondoTexto = 0;

    MedidasTexto medidas;
    QHash<int, RenglonDibujado> renglonesDibujados;
    ClaveRenglones claveRenglonesDibujados;
    // The composition the inks were handed to (platform::Composicion::Numero).
    quint64 composicion = 0;

    // The frame on the window: whether there is one, and its lines.
    bool hayCuadro = false;
    std::vector<RenglonEnCuadro> renglones;
    CuadroMostrado mostrado;
    // Storage kept from step to step: the lines in sight and the inks as the composition places them.
    std::vector<RenglonEnCuadro> renglonesLibres;
    std::vector<platform::Composicion::TintaColocada> colocadas;
};

EstadoMovimiento estado;

} // namespace

qint32& PosY = estado.PosY;
bool& MovimientoIniciado = estado.MovimientoIniciado;
qint64& CuadrosMostrados = estado.CuadrosMostrados;

void Reiniciar_Movimiento()
{
    estado = EstadoMovimiento{};
}

namespace {

QRect Rect(const platform::Rectangulo& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

const MedidasTexto& Medidas_Texto(const frmSSaver& ventana)
{
    MedidasTexto& medidas = estado.medidas;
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

// Draws line `d` once, in a box as wide as the area and one line high, at the screen's own resolution
// (more pixels than the window's on a scaled screen), and hands its ink to the window's composition.
RenglonDibujado Dibujar_Renglon_Una_Vez(frmSSaver& ventana, int d, int alineacion, int ancho, int alto)
{
    const qreal escala = ventana.devicePixelRatioF();
    QImage imagen(QSizeF(QSizeF(ancho, alto) * escala).toSize(), QImage::Format_ARGB32_Premultiplied);
    imagen.setDevicePixelRatio(escala);
    imagen.fill(Qt::transparent);
    {
        QPainter pintor(&imagen);
        Dibujar_Renglon(ventana, Renglones[d], pintor, alineacion, ancho, 0);
    }
    const QRect tinta = Rect_Tinta(imagen);
    if (tinta.isEmpty())
        return {};
    // The ink's box in the window's pixels, and the same box in the image's.
    const QRect caja =
        QRectF(QPointF(tinta.topLeft()) / escala, QSizeF(tinta.size()) / escala).toAlignedRect();
    const QRect enImagen = QRectF(QPointF(caja.topLeft()) * escala, QSizeF(caja.size()) * escala)
                               .toAlignedRect()
                               .intersected(imagen.rect());
    return {ventana.Composicion().AgregarTinta(imagen.copy(enImagen)), caja.topLeft(), caja.size()};
}

// Lets go of the kept lines (their inks, when they belong to the window's composition).
void Olvidar_Renglones(platform::Composicion& composicion)
{
    if (estado.composicion == composicion.Numero())
        for (const RenglonDibujado& r : estado.renglonesDibujados)
            composicion.QuitarTinta(r.tinta);
    estado.renglonesDibujados.clear();
    estado.claveRenglonesDibujados = {};
    estado.composicion = composicion.Numero();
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

int Pasos_Sin_Cambio(const frmSSaver& ventana, qint16 paso, int maximo)
{
    if (!MovimientoIniciado || !estado.hayCuadro)
        return 0;
    // The same tests as Mover_Texto: a step draws the frame at its position, then moves on while the
    // text is still (partly) in or below the area.
    const double TH = Alto_Renglon_Twips(ventana);
    const double fin = -((UltimoRenglon + 1) * TH);
    qint32 p = PosY;
    int pasos = 0;
    while (pasos < maximo && static_cast<qint32>(Redondear(p / ventana.ty())) == estado.mostrado.y &&
           p >= fin) {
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
    EstadoMovimiento& e = estado;
    platform::Composicion& composicion = ventana.Composicion();
    // Inks handed to another composition (of a window gone) mean nothing to this one.
    if (e.composicion != composicion.Numero()) {
        Olvidar_Renglones(composicion);
        e.hayCuadro = false;
    }
    const QRect zona = Rect(area);
    const CuadroMostrado este{y,          VersionRenglones,    e.versionFondoTexto,
                              alineacion, ventana.isVisible(), zona};
    if (este == e.mostrado && e.hayCuadro)
        return;
    composicion.PonerArea(zona);
    const double h = Alto_Renglon_Twips(ventana) / ventana.ty();
    const int altoRenglon = qMax(1, static_cast<int>(Redondear(h)));
    const ClaveRenglones clave{VersionRenglones, Medidas_Texto(ventana).version, alineacion, zona.width(), h};
    if (clave != e.claveRenglonesDibujados) {
        Olvidar_Renglones(composicion);
        e.claveRenglonesDibujados = clave;
    }
    std::vector<RenglonEnCuadro> enVista = std::move(e.renglonesLibres);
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
        auto dibujado = e.renglonesDibujados.find(d);
        if (dibujado == e.renglonesDibujados.end())
            dibujado = e.renglonesDibujados.insert(
                d, Dibujar_Renglon_Una_Vez(ventana, d, alineacion, zona.width(), altoRenglon));
        const RenglonDibujado& renglon = *dibujado;
        if (renglon.tinta)
            enVista.push_back({QRect(renglon.origen + QPoint(0, arriba), renglon.tamano), renglon.tinta});
    }
    for (auto r = e.renglonesDibujados.begin(); r != e.renglonesDibujados.end();) {
        if (r.key() >= primero && r.key() <= ultimo) {
            ++r;
            continue;
        }
        composicion.QuitarTinta(r->tinta);
        r = e.renglonesDibujados.erase(r);
    }

    // Only the ink of the lines in sight now and in the frame before changes; the rest of the area
    // already shows the snapshot. A new snapshot or area renews the whole area.
    const QRect enArea(QPoint(0, 0), zona.size());
    const bool entero = !e.hayCuadro || !composicion.HayCuadro() || este.fondo != e.mostrado.fondo ||
                        este.area != e.mostrado.area || este.visible != e.mostrado.visible;
    const QRegion cambio = entero ? QRegion(enArea) : Cajas_Cambiadas(e.renglones, enVista) & enArea;
    // The window's colour is asked for only when the whole area is renewed: asking resolves the
    // window's active state through the style, too much for every step.
    if (entero)
        composicion.PonerFondo(e.fondoTexto, e.rectFondoTexto.topLeft(),
                               ventana.palette().color(QPalette::Window));
    e.renglonesLibres = std::move(e.renglones);
    e.renglones = std::move(enVista);
    e.hayCuadro = true;
    e.mostrado = este;
    ++e.CuadrosMostrados;
    e.colocadas.clear();
    for (const RenglonEnCuadro& renglon : e.renglones)
        e.colocadas.push_back({renglon.tinta, renglon.rect.topLeft()});
    composicion.Componer(cambio, e.colocadas);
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
    const std::shared_ptr<const platform::ImagenGuardada>& buffer = ventana.BufferFondo.Imagen;
    // The same part of an unchanged buffer gives the same snapshot; keeping it lets identical
    // frames be recognised.
    if (zona == estado.rectFondoTexto && estado.fondoTexto && buffer == estado.fondoTexto)
        return;
    Liberar_Fondo_Texto();
    estado.rectFondoTexto = zona;
    if (!buffer)
        return;
    estado.fondoTexto = buffer;
    ++estado.versionFondoTexto;
}

void Liberar_Fondo_Texto()
{
    if (!estado.fondoTexto)
        return;
    estado.fondoTexto.reset();
    estado.rectFondoTexto = QRect();
    ++estado.versionFondoTexto;
}

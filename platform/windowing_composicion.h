#pragma once
// The composition of the show's window: the pictures kept for it (its background), the last frame of
// the moving text (the picture under the text area and the ink of each line over it) and how the
// window's pixels reach the screen. Two kinds: composed by Qt in this program, on every display, and
// composed by the X server with the RENDER extension, where neither this program nor the toolkit keeps
// a picture of the whole window.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRegion>

#include <map>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace platform {

// A picture kept for a window (the show's background): in this program's memory, or by the display
// server, which then holds the only copy.
class ImagenGuardada
{
public:
    virtual ~ImagenGuardada() = default;
    virtual QSize Tamano() const = 0;
    // The pixels of `parte` (cut at the picture's edges) as a 32-bit RGB image; null when no part of it
    // lies within the picture or the pixels cannot be read.
    virtual QImage Leer(const QRect& parte) const = 0;
    // Draws `parte` of the picture onto `destino` of the painter's device, scaled when the sizes differ.
    virtual void Pintar(QPainter& pintor, const QRect& destino, const QRect& parte) const = 0;
};

// A picture kept in this program's memory, as a 32-bit RGB image.
std::shared_ptr<const ImagenGuardada> GuardarEnMemoria(const QImage& imagen);
// A picture of `tamano` covered with copies of `tesela` side by side from its top-left corner (the last
// ones cut at the edges), kept in this program's memory. Null when `tesela` or `tamano` is empty.
std::shared_ptr<const ImagenGuardada> MosaicoEnMemoria(const QSize& tamano, const QImage& tesela);

// `rect` cut into strips of whole rows, about a quarter megabyte of 32-bit pixels each: a large part of
// a window is drawn or read back a strip at a time, so that no picture of its whole size is held.
QList<QRect> Franjas(const QRect& rect);

class Composicion
{
public:
    // The composition for `ventana`, a window whose native window exists or may be made now: by the
    // display server when the display can compose (an X11 display with the RENDER extension and 32-bit
    // true colour; not when ABISORA_COMPOSICION=cliente, for measurements), otherwise by Qt. Never null.
    static std::unique_ptr<Composicion> Crear(QWidget* ventana);
    // The composition by Qt in this program, on every display.
    static std::unique_ptr<Composicion> EnPrograma(QWidget* ventana);
    virtual ~Composicion();
    Composicion(const Composicion&) = delete;
    Composicion& operator=(const Composicion&) = delete;

    // Which kind composes: "Qt" or "X11 RENDER" (for logs and measurements).
    virtual const char* Nombre() const = 0;
    // A number no other composition of this run has: what was handed to one (inks) is not valid in
    // another.
    quint64 Numero() const { return numero_; }

    // Keeps a picture for the window, where this composition composes from (the display server, or
    // this program's memory).
    virtual std::shared_ptr<const ImagenGuardada> Guardar(const QImage& imagen) = 0;
    // The same for a tiled picture (see MosaicoEnMemoria), made where it is kept from the one tile.
    virtual std::shared_ptr<const ImagenGuardada> Mosaico(const QSize& tamano, const QImage& tesela) = 0;
    // The window's background when it is drawn 1:1 from the window's top-left corner, one pixel wider and
    // taller than the window; null when the window paints its own colour. Where the server keeps it, the
    // parts of the window that no child covers are put back from it without any drawing here.
    void PonerFondoVentana(std::shared_ptr<const ImagenGuardada> fondo) { fondoVentana_ = std::move(fondo); }

    // The frames of the text area. `area` is the part of the window they cover; a change of area drops
    // the frame on it.
    void PonerArea(const QRect& area);
    QRect Area() const { return area_; }
    // The picture under the area: `fondo` from the point `desde` on; a null `fondo` means plain `color`.
    void PonerFondo(std::shared_ptr<const ImagenGuardada> fondo, const QPoint& desde, const QColor& color);
    // Hands over a picture with transparency (the ink of a line); its number, or 0 for a null picture.
    quint32 AgregarTinta(const QImage& tinta);
    void QuitarTinta(quint32 tinta);

    struct TintaColocada
    {
        quint32 tinta = 0;
        QPoint lugar; // top-left corner, relative to the area
    };
    // The next frame: the picture under the area with each ink over it. Only `cambio` (relative to the
    // area) differs from the frame before; that part is composed off screen and put on the window with
    // one copy.
    void Componer(const QRegion& cambio, const std::vector<TintaColocada>& tintas);
    // Puts the last frame on the part of `zona` (in the window) inside the area again, as after the
    // window was covered and is shown again.
    virtual void Reponer(const QRegion& zona) = 0;
    // During a paint of the window: draws the last frame on the part of `zona` inside the area.
    void PintarCuadro(QPainter& pintor, const QRegion& zona) const;
    // True when a frame exists and covers the whole of `zona` (then painting the frame alone is enough).
    bool CuadroCubre(const QRect& zona) const { return hayCuadro_ && area_.contains(zona); }
    bool HayCuadro() const { return hayCuadro_; }

protected:
    explicit Composicion(QWidget* ventana);
    // Puts `cambio` (relative to the area) of the new frame on the window.
    virtual void Mostrar(const QRegion& cambio) = 0;
    // What each kind does besides keeping the frame's parts here.
    virtual void AreaCambiada() {}
    virtual void FondoCambiado() {}
    virtual void TintaAgregada(quint32, const QImage&) {}
    virtual void TintaQuitada(quint32) {}

    QWidget* ventana_;
    std::shared_ptr<const ImagenGuardada> fondoVentana_;
    QRect area_;
    std::shared_ptr<const ImagenGuardada> fondo_;
    QPoint desde_;
    QColor color_;
    std::map<quint32, QImage> tintas_;
    std::vector<TintaColocada> colocadas_; // the last frame's inks
    bool hayCuadro_ = false;

private:
    quint64 numero_;
    quint32 ultimaTinta_ = 0;
};

} // namespace platform

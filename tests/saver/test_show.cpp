// The show in a real saver window (offscreen): loading a tesvo, the no-tesvos screen, the moving text
// and its frames, checked on the window's pixels.
#include "common/Entorno.h"
#include "platform/sound.h"
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "saver/modNoFlickScroll.h"
#include "saver/vSSaver.h"
#include "shared/Catalogo.h"
#include "shared/Opciones.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// A tesvo page as authors write it: title, photo, paragraphs, signature.
QByteArray Pagina(const QString& titulo, const QString& foto, const QString& fondo, const QString& texto)
{
    QString html = QStringLiteral("<html><body");
    if (!fondo.isEmpty())
        html += QStringLiteral(" BACKGROUND=\"%1\"").arg(fondo);
    html += QStringLiteral(">\n<h5>%1</h5>\n").arg(titulo);
    if (!foto.isEmpty())
        html += QStringLiteral("<img src=\"%1\">\n").arg(foto);
    html += QStringLiteral("<p>%1</p>\n<p>Fulvo Quenardi</p>\n</body></html>\n").arg(texto);
    return html.toLatin1();
}

QImage Color(int ancho, int alto, QColor color)
{
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    imagen.fill(color);
    return imagen;
}

class Show : public ::testing::Test
{
protected:
    void SetUp() override
    {
        carpeta = entorno.Raiz() + QStringLiteral("/KVTSS");
        QDir().mkpath(carpeta + QStringLiteral("/htmtesvo/indetes1-10"));
        Grabar_Registro(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta);
        Modo = 1;
        RectPantalla = {0, 0, 1024, 768};
        Opciones = RegistroOpciones{};
    }
    void TearDown() override { delete ventana; }

    void Ajuste(const QString& nombre, const QString& valor)
    {
        Grabar_Registro(Ambito::Usuario, kClaveAbisora, nombre, valor);
    }

    // Writes page n with its catalogue entry.
    void Tesvo(qint16 n, const QByteArray& pagina)
    {
        const QString relativa =
            QStringLiteral("\\htmtesvo\\indetes1-10\\tesvo%1.htm").arg(n, 3, 10, QLatin1Char('0'));
        EscribirArchivo(carpeta + QString(relativa).replace('\\', '/'), pagina);
        Grabar_Catalogo(carpeta, Seccion_Tesvo(n), Catalogo::ArchivoHTML, relativa);
        if (n > ultimo) {
            ultimo = n;
            Grabar_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado, n);
        }
    }

    void Picture(const QString& nombre, const QImage& imagen)
    {
        QDir().mkpath(carpeta + QStringLiteral("/htmtesvo/indetes1-10"));
        imagen.save(carpeta + QStringLiteral("/htmtesvo/indetes1-10/") + nombre);
    }

    QString Ruta(qint16 n) const
    {
        return carpeta +
               QStringLiteral("\\htmtesvo\\indetes1-10\\tesvo%1.htm").arg(n, 3, 10, QLatin1Char('0'));
    }

    // Loads and shows the saver window; its start-up timer is stopped so that each test drives the show.
    frmSSaver& Ventana()
    {
        ventana = new frmSSaver;
        ventana->setAttribute(Qt::WA_DeleteOnClose, false);
        Conectar_Show(*ventana);
        ventana->Form_Load();
        ventana->Timer2->stop();
        ventana->setGeometry(0, 0, RectPantalla.Right, RectPantalla.Bottom);
        ventana->show();
        Cargar_Catalogo();
        return *ventana;
    }

    QImage Pantalla() { return ventana->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    Entorno entorno;
    QString carpeta;
    qint16 ultimo = 0;
    frmSSaver* ventana = nullptr;
};

TEST_F(Show, LoadingATesvoSetsEveryElement)
{
    Picture(QStringLiteral("foto.png"), Color(300, 200, Qt::red));
    Tesvo(12, Pagina(QStringLiteral("El pulpo"), QStringLiteral("foto.png"), {},
                     QStringLiteral("Ocho brazos.<img src=\"otra.png\"> Y tres corazones.")));
    frmSSaver& v = Ventana();
    Cargar_Tesvo(v, Ruta(12));
    EXPECT_EQ(v.lblNroTesvo->Caption(), "Tesvo Nro.: 12");
    EXPECT_EQ(v.lblTitulo->Caption(), "El pulpo");
    EXPECT_EQ(v.lblNotaAlPie->Caption(), v.lblNotaAlPie->Tag);
    EXPECT_EQ(v.imgFoto1->Picture().pixelColor(10, 10), QColor(Qt::red));
    // The second picture is missing from the cache: the stock photo stands in for it.
    EXPECT_TRUE(v.imgFoto2->isVisible());
    EXPECT_NE(v.imgFoto2->Picture().pixelColor(10, 10), QColor(Qt::red));
    ASSERT_FALSE(Renglones.isEmpty());
    EXPECT_TRUE(Renglones[0].startsWith("      Ocho brazos."));
    const int ancho = AreaTexto.Right - AreaTexto.Left;
    const QFontMetrics medida(v.FuenteTexto());
    for (const QString& renglon : Renglones)
        EXPECT_LE(medida.horizontalAdvance(renglon), ancho) << renglon.toStdString();
}

TEST_F(Show, PhotoIsFittedToItsBox)
{
    // A 300 x 200 photo in the 331 x 331 pixel box of a 1024 x 768 screen.
    Picture(QStringLiteral("foto.png"), Color(300, 200, Qt::blue));
    Tesvo(1, Pagina(QStringLiteral("Uno"), QStringLiteral("foto.png"), {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Opciones.AgrandarFotos = true;
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_EQ(v.imgFoto1->width(), 331);
    EXPECT_NEAR(v.imgFoto1->height(), 221, 1);
    Opciones.AgrandarFotos = false;
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_EQ(v.imgFoto1->size(), QSize(300, 200));
}

TEST_F(Show, MissingOrBrokenPhotoGivesTheStockPhoto)
{
    EscribirArchivo(carpeta + QStringLiteral("/htmtesvo/indetes1-10/rota.jpg"), "no es una foto");
    Tesvo(1, Pagina(QStringLiteral("Uno"), QStringLiteral("rota.jpg"), {}, QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), QStringLiteral("falta.jpg"), {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Cargar_Tesvo(v, Ruta(1));
    const QImage stock = v.imgFoto1->Picture();
    Cargar_Tesvo(v, Ruta(2));
    EXPECT_FALSE(stock.isNull());
    EXPECT_EQ(v.imgFoto1->Picture(), stock);
    EXPECT_TRUE(v.imgFoto1->isVisible());
    EXPECT_FALSE(v.imgFoto2->isVisible());
}

TEST_F(Show, OwnBackgroundIsRebuiltOnlyWhenItChanges)
{
    Ajuste(QStringLiteral("Fondo"), QStringLiteral("5"));
    Picture(QStringLiteral("a.png"), Color(64, 64, Qt::green));
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, QStringLiteral("a.png"), QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(3, Pagina(QStringLiteral("Tres"), {}, QStringLiteral("../fondos/gotasc.jpg"),
                    QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    // The buffer itself (held here, so that a new one cannot take its place in memory).
    auto clave = [&v] { return v.BufferFondo.Imagen; };
    const auto alCargar = clave();
    Cargar_Tesvo(v, Ruta(3)); // the stock picture under another folder: no rebuild
    EXPECT_EQ(clave(), alCargar);
    Cargar_Tesvo(v, Ruta(1));
    const auto conA = clave();
    EXPECT_NE(conA, alCargar);
    EXPECT_EQ(v.BufferFondo.Parte(QRect(500, 400, 1, 1)).pixelColor(0, 0), QColor(Qt::green));
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_EQ(clave(), conA);
    Cargar_Tesvo(v, Ruta(2));
    EXPECT_NE(clave(), conA);
    EXPECT_EQ(FondoCargado, "gotasc.jpg");
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_EQ(FondoCargado, "a.png");
}

TEST_F(Show, NoTesvosScreen)
{
    frmSSaver& v = Ventana();
    ASSERT_TRUE(NoHayTesvos);
    Mostrar_Sin_Tesvos(v);
    EXPECT_EQ(v.lblNroTesvo->Caption(), "Tesvo Nro.: 0");
    EXPECT_EQ(v.lblTitulo->Caption(), "No hay Tesvos para Mostrar");
    EXPECT_FALSE(v.imgFoto2->isVisible());
    EXPECT_TRUE(v.imgFoto1->isVisible());
    // Where the lines break (between words, or inside a word longer than a line) depends on the fonts
    // the system has: the characters are compared, blanks left out.
    auto sinBlancos = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString texto = sinBlancos(Renglones.join(QString()));
    EXPECT_TRUE(texto.startsWith(sinBlancos(QStringLiteral("Abisora es una creación de Fulvo Quenardi."))));
    EXPECT_TRUE(texto.contains(QLatin1String("HTTP://WWW.KAVETRA.COM.AR/TESVOS.HTML")));
    EXPECT_TRUE(texto.endsWith(sinBlancos(QStringLiteral("Espero que lo disfruten ..."))));
}

TEST_F(Show, EveryPageMissingShowsTheNoTesvosScreen)
{
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    ASSERT_FALSE(NoHayTesvos);
    QFile::remove(QString(Ruta(1)).replace('\\', '/'));
    QFile::remove(QString(Ruta(2)).replace('\\', '/'));
    Mostrar_Tesvo(0);
    EXPECT_TRUE(NoHayTesvos);
    EXPECT_EQ(v.lblTitulo->Caption(), "No hay Tesvos para Mostrar");
}

TEST_F(Show, MissingPageIsSkipped)
{
    Ajuste(QStringLiteral("OrdenRotacion"), QStringLiteral("1"));
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(3, Pagina(QStringLiteral("Tres"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    QFile::remove(QString(Ruta(2)).replace('\\', '/'));
    Mostrar_Tesvo(0);
    EXPECT_EQ(v.lblTitulo->Caption(), "Uno");
    Mostrar_Tesvo(0);
    EXPECT_EQ(v.lblTitulo->Caption(), "Tres");
    EXPECT_EQ(Opciones.TesvoActual, 3);
}

// At 15 twips per pixel, with VelocMov 10 (15 twips a step): the text enters at the bottom edge, rises
// one pixel a step, and once it has left the area one last empty frame is drawn and the next tesvo
// is asked for.
TEST_F(Show, TextRisesOnePixelAStepAndTheNextTesvoFollows)
{
    Ajuste(QStringLiteral("OrdenRotacion"), QStringLiteral("1"));
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    ASSERT_DOUBLE_EQ(v.ty(), 15.0);
    Mostrar_Tesvo(0);
    ASSERT_EQ(Opciones.TesvoActual, 1);
    Separar_Lineas(QStringLiteral("Una sola línea"));
    MovimientoIniciado = false;
    const int alto = AreaTexto.Bottom - AreaTexto.Top;
    const int TH = QFontMetrics(v.FuenteTexto()).height() * 15;
    // The request comes at the step whose position before moving is above -TH.
    const int pasoPedido = (alto * 15 + TH) / 15 + 2;
    int paso = 0;
    while (Opciones.TesvoActual == 1 && paso < 5000) {
        ++paso;
        Mover_Texto(v, AreaTexto, 15, 1);
        if (paso == 1) {
            EXPECT_EQ(PosY, alto * 15 - 15);
        }
    }
    EXPECT_EQ(paso, pasoPedido);
    EXPECT_FALSE(MovimientoIniciado);
    EXPECT_EQ(v.lblTitulo->Caption(), "Dos");
}

TEST_F(Show, OneTesvoOnlyStartsItsTextAgain)
{
    Ajuste(QStringLiteral("Rotacion"), QStringLiteral("1"));
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    Tesvo(2, Pagina(QStringLiteral("Dos"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Mostrar_Tesvo(1);
    MovimientoIniciado = false;
    const int alto = AreaTexto.Bottom - AreaTexto.Top;
    int vueltas = 0;
    for (int paso = 0; paso < 3000; ++paso) {
        Mover_Texto(v, AreaTexto, 38, 1);
        if (PosY == alto * 15)
            ++vueltas;
    }
    EXPECT_GE(vueltas, 2);
    EXPECT_EQ(Opciones.TesvoActual, 1);
}

TEST_F(Show, FrameDrawsTheTextOverTheBackgroundInsideTheAreaOnly)
{
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Mostrar_Tesvo(1);
    Separar_Lineas(QStringLiteral("MMMMMMMMMMMMMMMMMMMM\r\n\r\nMMMMMMMMMMMMMMMMMMMM"));
    Tomar_Fondo_Texto(v, AreaTexto);
    const QImage antes = Pantalla();
    // Line 0 straddles the area's top edge; line 2 sits well inside it.
    Dibujar_Cuadro(v, AreaTexto, -5, 1);
    const QImage pantalla = Pantalla();
    const QImage fondo = v.BufferFondo.Parte(QRect(0, 0, v.BufferFondo.bmWidth, v.BufferFondo.bmHeight));
    const int h = QFontMetrics(v.FuenteTexto()).height();
    auto oscuros = [&](int y0, int y1, int x0, int x1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qGray(pantalla.pixel(x, y)) < 60 ? 1 : 0;
        return n;
    };
    const int izquierda = AreaTexto.Left;
    EXPECT_GT(oscuros(AreaTexto.Top, AreaTexto.Top + h - 5, izquierda, izquierda + 200), 20);
    EXPECT_GT(oscuros(AreaTexto.Top - 5 + 2 * h, AreaTexto.Top - 5 + 3 * h, izquierda, izquierda + 200), 20);
    // The empty line draws nothing, and below the text the frame is the background itself.
    EXPECT_EQ(oscuros(AreaTexto.Top - 5 + h + 2, AreaTexto.Top - 5 + 2 * h - 2, izquierda, izquierda + 200),
              0);
    for (int y = AreaTexto.Top + 4 * h; y < AreaTexto.Bottom; y += 37)
        for (int x = AreaTexto.Left; x < AreaTexto.Right; x += 41)
            ASSERT_EQ(pantalla.pixel(x, y), fondo.pixel(x, y)) << x << "," << y;
    // Nothing outside the area changes.
    for (int y = 0; y < pantalla.height(); y += 3)
        for (int x = 0; x < pantalla.width(); x += 3)
            if (y < AreaTexto.Top || y >= AreaTexto.Bottom || x < AreaTexto.Left || x >= AreaTexto.Right) {
                ASSERT_EQ(pantalla.pixel(x, y), antes.pixel(x, y)) << x << "," << y;
            }
}

// Each step repaints only what holds ink now or held it in the step before; what the window then
// shows must be what painting the whole window shows, at a speed of one pixel a step and at a speed
// that rounds to two or three.
TEST_F(Show, StepByStepTheWindowShowsWhatAWholePaintShows)
{
    QStringList parrafos;
    for (int i = 0; i < 6; ++i)
        parrafos << QStringLiteral("El pulpo cambia de color en un instante y se esconde entre las rocas; "
                                   "tiene tres corazones y la sangre azul. Parrafo %1.")
                        .arg(i);
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, parrafos.join(QStringLiteral("</p><p>"))));
    frmSSaver& v = Ventana();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    Mostrar_Tesvo(1);
    v.repaint();
    Tomar_Fondo_Texto(v, AreaTexto);
    // What the screen shows of the window (the offscreen display keeps what was put on it).
    auto enVentana = [&v] { return v.screen()->grabWindow(v.winId()).toImage(); };
    const QRect area(AreaTexto.Left, AreaTexto.Top, AreaTexto.Right - AreaTexto.Left,
                     AreaTexto.Bottom - AreaTexto.Top);
    int conTexto = 0; // comparisons made while text was in sight
    for (const qint16 paso : {15, 38}) {
        SCOPED_TRACE(paso);
        MovimientoIniciado = false;
        for (int n = 1; n <= 360; ++n) {
            Mover_Texto(v, AreaTexto, paso, 1);
            if (n % 60 != 0)
                continue;
            const QImage mostrada = enVentana().copy(area).convertToFormat(QImage::Format_RGB32);
            const QImage entera = Pantalla().copy(area);
            ASSERT_EQ(mostrada, entera) << "after step " << n;
            int oscuros = 0;
            for (int y = 0; y < entera.height(); ++y)
                for (int x = 0; x < entera.width(); x += 2)
                    oscuros += qGray(entera.pixel(x, y)) < 60 ? 1 : 0;
            conTexto += oscuros > 200 ? 1 : 0;
        }
    }
    EXPECT_GE(conTexto, 8);
}

TEST_F(Show, SlowSpeedsDoNotRepeatIdenticalFrames)
{
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Mostrar_Tesvo(1);
    MovimientoIniciado = false;
    const qint64 antes = CuadrosMostrados;
    // VelocMov 1: 2 twips a step, one pixel every 7 or 8 steps.
    for (int paso = 0; paso < 75; ++paso)
        Mover_Texto(v, AreaTexto, 2, 1);
    EXPECT_EQ(CuadrosMostrados - antes, 11);
}

// The motion timer sleeps through steps that move the text by less than a pixel and makes them up at
// its next tick: at VelocMov 1 (2 twips a step, a pixel every 7 or 8 steps) it wakes about once a
// pixel; at VelocMov 10 (a pixel a step) no step can be slept through. The text still moves whole
// steps of 2 or 15 twips.
TEST_F(Show, MotionTimerWakesOnlyWhenAPixelMoves)
{
    QStringList parrafos;
    for (int i = 0; i < 40; ++i)
        parrafos << QStringLiteral("Parrafo %1 de un texto largo que sube despacio.").arg(i);
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, parrafos.join(QStringLiteral("</p><p>"))));
    std::map<int, double> despiertasPorPaso;
    for (const auto& [velocidad, paso] : {std::pair{1, 2}, std::pair{10, 15}}) {
        SCOPED_TRACE(velocidad);
        Ajuste(QStringLiteral("VelocMov"), QString::number(velocidad));
        frmSSaver& v = Ventana();
        ASSERT_EQ(Opciones.VelocMov, velocidad);
        Mostrar_Tesvo(1);
        int despiertas = 0;
        QObject::connect(v.ssTimer, &QTimer::timeout, [&despiertas] { ++despiertas; });
        v.ssTimer->start();
        QTest::qWait(1200);
        v.ssTimer->stop();
        const int inicio = (AreaTexto.Bottom - AreaTexto.Top) * 15;
        ASSERT_EQ((inicio - PosY) % paso, 0) << "the text moves whole steps";
        const int pasos = (inicio - PosY) / paso;
        ASSERT_GT(pasos, 20);
        despiertasPorPaso[velocidad] = double(despiertas) / pasos;
        delete ventana;
        ventana = nullptr;
    }
    EXPECT_LE(despiertasPorPaso[1], 0.2);
    EXPECT_GE(despiertasPorPaso[10], 0.95);
}

TEST_F(Show, SoundAtEachTesvoButNotInPreview)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    platform::DetenerSonido(); // a case before this one, in the same process, may have left one playing
    Tesvo(1, Pagina(QStringLiteral("Uno"), {}, {}, QStringLiteral("Texto.")));
    frmSSaver& v = Ventana();
    Modo = 4;
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_FALSE(platform::SonidoEnCurso());
    Modo = 1;
    Cargar_Tesvo(v, Ruta(1));
    EXPECT_TRUE(platform::SonidoEnCurso());
    platform::DetenerSonido();
}

// --- Reads stay inside the files folder ---

// Where a hostile reference leads: a folder beside the files folder, holding a red picture and a page
// whose title and text must never reach the screen.
struct CasoReferencia
{
    const char* nombre;
    QString referencia; // as the page names its photo, its second picture and its background
    QString enlace;     // a link planted in the page's folder under this name ...
    QString destino;    // ... pointing to this path under the test's root
};

void PrintTo(const CasoReferencia& caso, std::ostream* os)
{
    *os << caso.nombre;
}

class ReferenciaHostil : public Show, public ::testing::WithParamInterface<CasoReferencia>
{
protected:
    void Plantar()
    {
        const QString fuera = entorno.Raiz() + QStringLiteral("/fuera");
        QDir().mkpath(fuera);
        Color(64, 64, Qt::red).save(fuera + QStringLiteral("/x.png"));
        if (!GetParam().enlace.isEmpty())
            QFile::link(entorno.Raiz() + GetParam().destino,
                        carpeta + QStringLiteral("/htmtesvo/indetes1-10/") + GetParam().enlace);
    }
};

TEST_P(ReferenciaHostil, PicturesOutsideTheFilesFolderCountAsMissing)
{
    Plantar();
    Ajuste(QStringLiteral("Fondo"), QStringLiteral("5"));
    const QString ref = GetParam().referencia;
    Tesvo(1, Pagina(QStringLiteral("Uno"), ref, ref,
                    QStringLiteral("Texto.<img src=\"%1\"> Y más texto.").arg(ref)));
    frmSSaver& v = Ventana();
    const auto fondoDeStock = v.BufferFondo.Imagen;
    Cargar_Tesvo(v, Ruta(1));
    const QColor rojo(Qt::red);
    EXPECT_NE(v.imgFoto1->Picture().pixelColor(10, 10), rojo) << "the stock photo";
    EXPECT_NE(v.imgFoto2->Picture().pixelColor(10, 10), rojo) << "the stock photo for the second picture";
    EXPECT_EQ(v.BufferFondo.Imagen, fondoDeStock) << "the bubbles stay";
    EXPECT_EQ(FondoCargado, "gotasc.jpg");
}

const CasoReferencia kReferencias[] = {
    {"Climbing", "../../../fuera/x.png", {}, {}},
    {"ClimbingWithBackslashes", "..\\..\\..\\fuera\\x.png", {}, {}},
    {"ClimbingFromTheRoot", "/../../../../../../../../../../fuera/x.png", {}, {}},
    {"LinkToAFileOutside", "enlace.png", "enlace.png", "/fuera/x.png"},
    {"LinkToAFolderOutside", "otra/x.png", "otra", "/fuera"},
    {"LinkClimbingThroughAFolderInside", "sub/../../fuera/x.png", "sub", "/KVTSS/htmtesvo"},
};

INSTANTIATE_TEST_SUITE_P(Lecturas, ReferenciaHostil, ::testing::ValuesIn(kReferencias),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(Show, PagesOutsideTheFilesFolderAreSkipped)
{
    const QString fuera = entorno.Raiz() + QStringLiteral("/fuera");
    EscribirArchivo(fuera + QStringLiteral("/secreto.htm"),
                    Pagina(QStringLiteral("SECRETO"), {}, {}, QStringLiteral("Texto secreto.")));
    QStringList hostiles = {QStringLiteral("\\..\\fuera\\secreto.htm"),
                            QStringLiteral("\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd"),
                            QStringLiteral("/../fuera/secreto.htm")};
    // A symbolic link planted in the folder; on Windows QFile::link makes a shell shortcut instead,
    // an ordinary file, so there is no link to plant there.
    if (!EnWindows()) {
        QFile::link(fuera + QStringLiteral("/secreto.htm"), carpeta + QStringLiteral("/htmtesvo/enlace.htm"));
        hostiles << QStringLiteral("\\htmtesvo\\enlace.htm");
    }
    for (qint16 n = 1; n <= hostiles.size(); ++n)
        Grabar_Catalogo(carpeta, Seccion_Tesvo(n), Catalogo::ArchivoHTML, hostiles[n - 1]);
    Grabar_Numero_Catalogo(carpeta, Catalogo::Principal, Catalogo::Ultimo_Tesvo_Cacheado,
                           static_cast<qint16>(hostiles.size()));
    frmSSaver& v = Ventana();
    ASSERT_FALSE(NoHayTesvos);
    Mostrar_Tesvo(0);
    EXPECT_TRUE(NoHayTesvos) << "no catalogued page can be read";
    EXPECT_EQ(v.lblTitulo->Caption(), "No hay Tesvos para Mostrar");
    // Loading one of them anyway reads nothing.
    for (const QString& hostil : hostiles) {
        Cargar_Tesvo(v, carpeta + hostil);
        const QString texto = Renglones.join(QString());
        EXPECT_FALSE(texto.contains("secreto") || texto.contains("root:")) << hostil.toStdString();
        EXPECT_NE(v.lblTitulo->Caption(), "SECRETO");
        EXPECT_FALSE(v.lblNotaAlPie->Caption().contains("root:"));
    }
}

} // namespace

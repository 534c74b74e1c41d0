// The sound library is loaded only when a sound plays: the real Abisora.scr on a private X server,
// its mapped libraries read from /proc while it runs.
#include "common/ServidorX.h"

#include "platform/settings.h"
#include "shared/wSSaver.h"

#include <QDir>

#include <ostream>

namespace {

// What stands where the loader looks for the sound library first.
enum class Biblioteca
{
    LaDelSistema,    // nothing: the system's own SDL is found
    NoEsBiblioteca,  // a file that is no library at all, as good as a missing one
    SinFuncionesSDL, // a real library without any of SDL's functions
};

struct Corrida
{
    const char* nombre;
    bool preview;
    const char* habilitarSonidos;
    Biblioteca biblioteca;
    bool sdlCargada;
};

std::ostream& operator<<(std::ostream& os, const Corrida& c)
{
    return os << c.nombre;
}

const Corrida kCorridas[] = {
    {"PreviewNeverPlaysASound", true, "TRUE", Biblioteca::LaDelSistema, false},
    {"ShowWithSoundsOff", false, "FALSE", Biblioteca::LaDelSistema, false},
    {"ShowWithSoundsOn", false, "TRUE", Biblioteca::LaDelSistema, true},
    {"ShowWithoutTheLibrary", false, "TRUE", Biblioteca::NoEsBiblioteca, false},
    {"ShowWithALibraryLackingSDL", false, "TRUE", Biblioteca::SinFuncionesSDL, false},
};

// The path of a library this test program has mapped, read from its own map.
QString RutaMapeada(const QByteArray& nombre)
{
    for (const QByteArray& linea : LeerArchivo(QStringLiteral("/proc/self/maps")).split('\n'))
        if (linea.endsWith("/" + nombre))
            return QString::fromLocal8Bit(linea.mid(linea.indexOf('/')));
    return {};
}

bool MapeaSDL(qint64 pid)
{
    return LeerArchivo(QStringLiteral("/proc/%1/maps").arg(pid)).contains("/libSDL2");
}

// The stock photo of the page shown when there are no tesvos: the deep blue of its water, in its
// upper left corner (the same place, in proportion, in the show and in the preview). It is drawn
// right after the page's sound has been started.
bool FotoDeStockVisible(const ServidorX& x, const QRect& caja)
{
    const QImage imagen = x.Captura();
    const QRect zona(caja.left() + caja.width() / 20, caja.top() + caja.height() * 12 / 100,
                     caja.width() / 10, caja.height() * 18 / 100);
    int azules = 0, total = 0;
    for (int y = zona.top(); y <= zona.bottom(); y += 2)
        for (int x2 = zona.left(); x2 <= zona.right(); x2 += 2, ++total)
            azules += qBlue(imagen.pixel(x2, y)) > qRed(imagen.pixel(x2, y)) + 60 ? 1 : 0;
    return total > 0 && azules * 2 > total;
}

class Bibliotecas : public ::testing::TestWithParam<Corrida>
{
protected:
    Entorno entorno;
};

TEST_P(Bibliotecas, SoundLibraryIsMappedOnlyOnceASoundHasPlayed)
{
    const Corrida& c = GetParam();
    Grabar_Registro(Ambito::Usuario, kClaveAbisora, QStringLiteral("HabilitarSonidos"),
                    QString::fromLatin1(c.habilitarSonidos));
    const QString sonido = entorno.Raiz() + QStringLiteral("/sonido.raw");
    std::map<QString, QString> variables = {{QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk")},
                                            {QStringLiteral("SDL_DISKAUDIOFILE"), sonido}};
    if (c.biblioteca != Biblioteca::LaDelSistema) {
        const QString carpeta = entorno.Raiz() + QStringLiteral("/bibliotecas");
        const QString falsa = carpeta + QStringLiteral("/libSDL2-2.0.so.0");
        if (c.biblioteca == Biblioteca::NoEsBiblioteca) {
            EscribirArchivo(falsa, "no es una biblioteca\n");
        } else {
            const QString libm = RutaMapeada("libm.so.6");
            ASSERT_FALSE(libm.isEmpty());
            QDir().mkpath(carpeta);
            ASSERT_TRUE(QFile::copy(libm, falsa));
        }
        variables[QStringLiteral("LD_LIBRARY_PATH")] = carpeta;
    }

    ServidorX x({{1024, 768}});
    ASSERT_TRUE(x.Listo());
    QRect caja(0, 0, 1024, 768);
    QProcess* abisora = nullptr;
    if (c.preview) {
        x.Iniciar(QStringLiteral("xmessage"),
                  {QStringLiteral("-geometry"), QStringLiteral("304x224+200+150"), QStringLiteral("-title"),
                   QStringLiteral("anfitrion"), QStringLiteral("vista")},
                  entorno, {{QStringLiteral("LC_ALL"), QStringLiteral("C")}});
        quint32 id = 0;
        std::tie(id, caja) = x.EsperarVentana(QStringLiteral("anfitrion"));
        ASSERT_NE(id, 0u);
        abisora = x.Abisora({QStringLiteral("/p"), QString::number(id)}, entorno, variables);
    } else {
        abisora = x.Abisora({QStringLiteral("/s")}, entorno, variables);
    }
    ASSERT_TRUE(ServidorX::Esperar([&] { return FotoDeStockVisible(x, caja); })) << "the first page is up";
    if (c.sdlCargada)
        EXPECT_TRUE(ServidorX::Esperar([&] { return QFile::exists(sonido); })) << "the sound played";
    else
        EXPECT_FALSE(QFile::exists(sonido)) << "no sound played";
    EXPECT_EQ(MapeaSDL(abisora->processId()), c.sdlCargada);

    // Whatever the library, the program runs on and ends as usual.
    ASSERT_EQ(abisora->state(), QProcess::Running);
    abisora->terminate();
    ASSERT_TRUE(abisora->waitForFinished(10000));
    EXPECT_EQ(abisora->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(abisora->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Saver, Bibliotecas, ::testing::ValuesIn(kCorridas),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace

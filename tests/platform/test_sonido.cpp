// The sound group against SDL's disk audio driver, which writes every sample played to a file.
#include "common/Entorno.h"
#include "platform/sound.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// An 8-bit mono PCM WAVE image at 8,000 samples per second with a recognisable ramp.
QByteArray Onda(int muestras)
{
    QByteArray datos;
    for (int i = 0; i < muestras; ++i)
        datos.append(static_cast<char>(i % 200 + 20));
    auto u32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    return "RIFF" + u32(36 + datos.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
           u32(8000) + u16(1) + u16(8) + "data" + u32(datos.size()) + datos;
}

bool Esperar(const std::function<bool()>& condicion, int ms)
{
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < ms) {
        if (condicion())
            return true;
        QThread::msleep(20);
    }
    return condicion();
}

bool SDLCargada()
{
    return LeerArchivo(QStringLiteral("/proc/self/maps")).contains("/libSDL2");
}

// The library is loaded by the first sound, never by a question or a stop before it.
TEST(Sonido, OnlyTheFirstSoundLoadsTheLibrary)
{
    if (SDLCargada())
        GTEST_SKIP() << "an earlier test of this process has played a sound";
    Entorno entorno;
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", (entorno.Raiz() + QStringLiteral("/audio.raw")).toLocal8Bit());
    EXPECT_FALSE(platform::SonidoEnCurso());
    platform::DetenerSonido();
    EXPECT_FALSE(SDLCargada());
    EXPECT_TRUE(platform::ReproducirSonido(Onda(100)));
    EXPECT_TRUE(SDLCargada());
    platform::DetenerSonido();
}

TEST(Sonido, PlaysTheWholeImageOnceAndNeverInterruptsItself)
{
    Entorno entorno;
    const QString salida = entorno.Raiz() + QStringLiteral("/audio.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", salida.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "1");
    const QByteArray onda = Onda(4000);
    ASSERT_TRUE(platform::ReproducirSonido(onda));
    EXPECT_TRUE(platform::SonidoEnCurso());
    // A second sound while the first plays gets nothing.
    EXPECT_FALSE(platform::ReproducirSonido(Onda(100)));
    ASSERT_TRUE(Esperar([] { return !platform::SonidoEnCurso(); }, 5000));
    platform::DetenerSonido();
    // The device may play one buffer of silence between its opening and the start of the sound.
    QByteArray escrito = LeerArchivo(salida);
    while (!escrito.isEmpty() && static_cast<quint8>(escrito.front()) == 0x80)
        escrito.remove(0, 1);
    const QByteArray muestras = onda.mid(44);
    ASSERT_GE(escrito.size(), muestras.size());
    EXPECT_TRUE(escrito.startsWith(muestras));
    // After the first has ended, the next one plays.
    EXPECT_TRUE(platform::ReproducirSonido(Onda(100)));
    platform::DetenerSonido();
    EXPECT_FALSE(platform::SonidoEnCurso());
}

// Once a sound has played, the device is closed while the program runs on, so that no silence is
// played (and no audio thread runs) until the next sound, which opens it again.
TEST(Sonido, DeviceClosesAfterTheSoundAndOpensForTheNext)
{
    Entorno entorno;
    const QString salida = entorno.Raiz() + QStringLiteral("/audio.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", salida.toLocal8Bit());
    qputenv("SDL_DISKAUDIODELAY", "1");
    ASSERT_TRUE(platform::ReproducirSonido(Onda(400)));
    QTest::qWait(1500);
    const qint64 alTerminar = QFileInfo(salida).size();
    QTest::qWait(500);
    EXPECT_EQ(QFileInfo(salida).size(), alTerminar) << "nothing more is played";
    EXPECT_TRUE(platform::ReproducirSonido(Onda(100)));
    platform::DetenerSonido();
}

TEST(Sonido, NoDeviceAndBrokenImagesAreQuiet)
{
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(platform::ReproducirSonido(Onda(100)));
    EXPECT_FALSE(platform::SonidoEnCurso());
    EXPECT_FALSE(platform::ReproducirSonido(QByteArray("RIFF\x10\0\0\0WAVEjunk", 16)));
    EXPECT_FALSE(platform::ReproducirSonido({}));
    platform::DetenerSonido();
}

} // namespace

// The least memory a Qt Widgets program takes on this machine: one label in a 152 x 112 window under
// the display's platform, for the given seconds; with "sonido", it also plays half a second of sound
// through the sound group, as the show does at its first tesvo. Its peak memory, beside the show's
// and the preview's, is what the toolkit and the sound library take before any work of the saver.
//
//   /usr/bin/time -f %M build/bin/bench_minimo [seconds] [sonido]
#include "platform/sound.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtEndian>

namespace {

// A RIFF/WAVE image of `muestras` 8-bit mono samples at 8 kHz, a quiet tone.
QByteArray Onda(int muestras)
{
    QByteArray wav;
    auto palabra = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto media = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    palabra(qToLittleEndian<quint32>(36 + muestras));
    wav.append("WAVEfmt ");
    palabra(qToLittleEndian<quint32>(16));
    media(qToLittleEndian<quint16>(1));      // PCM
    media(qToLittleEndian<quint16>(1));      // mono
    palabra(qToLittleEndian<quint32>(8000)); // samples a second
    palabra(qToLittleEndian<quint32>(8000)); // bytes a second
    media(qToLittleEndian<quint16>(1));      // bytes a sample
    media(qToLittleEndian<quint16>(8));      // bits a sample
    wav.append("data");
    palabra(qToLittleEndian<quint32>(muestras));
    for (int i = 0; i < muestras; ++i)
        wav.append(static_cast<char>(128 + ((i / 8) % 2 ? 8 : -8)));
    return wav;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int segundos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3;
    QLabel etiqueta(QStringLiteral("Abisora"));
    etiqueta.resize(152, 112);
    etiqueta.show();
    if (argc > 2 && QByteArray(argv[2]) == "sonido")
        platform::ReproducirSonido(Onda(4000));
    QTimer::singleShot(segundos * 1000, &app, &QApplication::quit);
    return app.exec();
}

// The pictures and the sound built into the screen saver: their formats, and that the generator
// makes them again as they are kept.
#include "common/Entorno.h"
#include "resources/recursos.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so a missing resource shows up as a
// failed size or content check rather than a crash.
QByteArray Leer(const QString& ruta)
{
    QFile archivo(ruta);
    return archivo.open(QIODevice::ReadOnly) ? archivo.readAll() : QByteArray();
}

TEST(Recursos, TheIntegrityCheckCoversEveryPictureAndTheSound)
{
    const QStringList lista = Recursos_Del_Salvapantallas();
    for (const QString& ruta : {kFondoBurbujas, kFondoFijo, kBarraTanqueIzq, kBarraTanqueDer, kLogoKVT,
                                kFotoDeStock, kSonidoBurbujas})
        EXPECT_TRUE(lista.contains(ruta)) << ruta.toStdString();
    // Every listed resource must pass the check together, then three single inputs must each fail
    // it: a path that does not exist, a RIFF file of the wrong type, and a cut picture.
    EXPECT_TRUE(Recursos_Integros(lista));
    EXPECT_FALSE(Recursos_Integros({QStringLiteral(":/salvapantallas/no-existe.jpg")}));
    QTemporaryDir carpeta;
    const QString roto = carpeta.filePath(QStringLiteral("roto.wav"));
    // The explicit length of 12 keeps the embedded NULs, which a plain C string would stop at; the
    // RIFF header carries form type "AVI " instead of WAVE, padded with 40 zero bytes.
    EscribirArchivo(roto, QByteArray("RIFF\0\0\0\0AVI ", 12) + QByteArray(40, '\0'));
    EXPECT_FALSE(Recursos_Integros({roto})) << "not a WAVE image";
    const QString cortado = carpeta.filePath(QStringLiteral("cortado.jpg"));
    // Only the first 100 bytes of the kept JPEG background, so the file starts like a JPEG but
    // cannot decode.
    EscribirArchivo(cortado, Leer(kFondoBurbujas).left(100));
    EXPECT_FALSE(Recursos_Integros({cortado})) << "a picture that does not decode";
}

TEST(Recursos, PicturesHaveTheirFormatsAndSizes)
{
    struct
    {
        QString ruta;
        QByteArray formato;
        QSize tamaño;
    } const casos[] = {
        {kFondoBurbujas, "jpeg", {128, 121}},
        {kFondoFijo, "bmp", {59, 54}},
        {kBarraTanqueIzq, "png", {17, 44}}, // 255 x 660 twips at 15 twips per pixel
        {kBarraTanqueDer, "png", {47, 42}}, // 705 x 630 twips
    };
    for (const auto& c : casos) {
        QImageReader lector(c.ruta);
        EXPECT_EQ(lector.format(), c.formato) << c.ruta.toStdString();
        EXPECT_EQ(lector.size(), c.tamaño) << c.ruta.toStdString();
    }
    // The fixed picture is a 16-colour bitmap: 4 bits per pixel, 16 palette entries.
    const QByteArray bmp = Leer(kFondoFijo);
    // The 14-byte file header plus the 40-byte info header must be present before offset 28, the
    // bits-per-pixel field of the info header, is read.
    ASSERT_GE(bmp.size(), 54);
    EXPECT_EQ(qFromLittleEndian<quint16>(bmp.constData() + 28), 4);
    EXPECT_LE(QImage(kFondoFijo).colorCount(), 16);
    EXPECT_FALSE(QImage(kLogoKVT).isNull());
    EXPECT_FALSE(QImage(kFotoDeStock).isNull());
    const QIcon icono = Icono_Programa(QStringLiteral("abisora"));
    EXPECT_EQ(icono.availableSizes().size(), 4);
}

TEST(Recursos, BubblingSoundIsTheWaveImageTheShowPlays)
{
    const QByteArray wav = Leer(kSonidoBurbujas);
    // 18016 bytes are a 44-byte header plus 17972 one-byte samples; at 8000 samples a second that
    // is about 2.25 s, inside the 2.0 ± 0.3 checked below.
    ASSERT_EQ(wav.size(), 18016);
    const char* d = wav.constData();
    EXPECT_EQ(wav.left(4), "RIFF");
    // The RIFF size field counts everything after its own first 8 bytes.
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 4), 18016u - 8);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 20), 1) << "PCM";
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 22), 1) << "mono";
    EXPECT_EQ(qFromLittleEndian<quint32>(d + 24), 8000u);
    EXPECT_EQ(qFromLittleEndian<quint16>(d + 34), 8) << "bits per sample";
    EXPECT_EQ(wav.mid(36, 4), "data");
    const quint32 muestras = qFromLittleEndian<quint32>(d + 40);
    // The data chunk takes every byte after the 44-byte header, so the file holds no other chunks.
    EXPECT_EQ(muestras, 18016u - 44);
    EXPECT_NEAR(muestras / 8000.0, 2.0, 0.3);
    // Not silence: the samples move well away from the 8-bit midpoint.
    int minimo = 255, maximo = 0;
    // Samples are read as unsigned bytes, since 8-bit PCM centres on 128.
    for (int i = 44; i < wav.size(); ++i) {
        minimo = std::min(minimo, int(quint8(d[i])));
        maximo = std::max(maximo, int(quint8(d[i])));
    }
    EXPECT_LT(minimo, 64);
    EXPECT_GT(maximo, 192);
}

// Anyone can make the resources again: the generator's output matches what is kept (pictures compared
// by their pixels, within a little, since an encoder library may round differently).
TEST(Recursos, GeneratorMakesThemAgain)
{
    QTemporaryDir destino;
    QProcess generador;
    // The generator writes into the temporary folder, which is removed when the test ends.
    generador.start(QStringLiteral(ABISORA_BIN_DIR "/generar_recursos"), {destino.path()});
    ASSERT_TRUE(generador.waitForFinished(60000));
    ASSERT_EQ(generador.exitCode(), 0) << generador.readAllStandardError().toStdString();

    const QDir guardados(QStringLiteral(ABISORA_SOURCE_DIR "/resources"));
    int comparados = 0;
    QDirIterator it(destino.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString nuevo = it.next();
        const QString relativo = QDir(destino.path()).relativeFilePath(nuevo);
        const QString guardado = guardados.filePath(relativo);
        ASSERT_TRUE(QFile::exists(guardado)) << relativo.toStdString() << " is not kept";
        ++comparados;
        // These two kinds must match byte for byte; every other file is decoded and compared by
        // pixels.
        if (relativo.endsWith(".wav") || relativo.endsWith(".bmp")) {
            EXPECT_EQ(Leer(nuevo), Leer(guardado)) << relativo.toStdString();
            continue;
        }
        // Both pictures are converted to one format, so a decoder that returns another pixel
        // format still compares channel by channel.
        const QImage a = QImage(nuevo).convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(guardado).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(a.size(), b.size()) << relativo.toStdString();
        double diferencia = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                diferencia += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                              std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            }
        // This is the mean absolute difference per channel: for a 128 x 121 picture the summed
        // difference must stay below 128 · 121 · 4 = 61952.
        EXPECT_LT(diferencia / (a.width() * a.height() * 4.0), 1.0) << relativo.toStdString();
    }
    // Each generated file was found among the kept ones, and the generator must make exactly 19 of
    // them.
    EXPECT_EQ(comparados, 19);
}

} // namespace

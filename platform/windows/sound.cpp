#include "platform/sound.h"

#include "platform/system.h"

#include <QtEndian>

#include <algorithm>

#include <windows.h>

#include <mmsystem.h>

namespace platform {

namespace {

// The image being played: the system reads the samples from this memory while the sound plays, so it
// is kept until the sound is over or stopped.
QByteArray enCurso;
qint64 finPrevisto = 0;

// How long a RIFF/WAVE image plays, from its "fmt " byte rate and its "data" size; 0 when unknown.
qint64 Duracion(const QByteArray& wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return 0;
    quint32 bytesPorSegundo = 0;
    quint32 datos = 0;
    for (qsizetype i = 12; i + 8 <= wav.size();) {
        const QByteArray id = wav.mid(i, 4);
        const quint32 largo = qFromLittleEndian<quint32>(wav.constData() + i + 4);
        if (id == "fmt " && largo >= 12 && i + 20 <= wav.size())
            bytesPorSegundo = qFromLittleEndian<quint32>(wav.constData() + i + 16);
        else if (id == "data")
            datos = static_cast<quint32>(std::min<qint64>(largo, wav.size() - i - 8));
        i += 8 + static_cast<qsizetype>(largo) + (largo & 1);
    }
    return bytesPorSegundo ? static_cast<qint64>(datos) * 1000 / bytesPorSegundo : 0;
}

} // namespace

bool SonidoEnCurso()
{
    return !enCurso.isEmpty() && TickCount() < finPrevisto;
}

bool ReproducirSonido(const QByteArray& wav)
{
    if (SonidoEnCurso() || wav.isEmpty())
        return false;
    QByteArray copia = wav;
    // SND_NOSTOP: the system itself refuses to cut a sound that still plays (ours or another's).
    if (!::sndPlaySoundA(copia.constData(), SND_MEMORY | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP))
        return false;
    // The call succeeded, so the previous sound is over and its memory is no longer read.
    enCurso = std::move(copia);
    finPrevisto = TickCount() + Duracion(enCurso);
    return true;
}

void DetenerSonido()
{
    ::sndPlaySoundA(nullptr, 0);
    enCurso.clear();
    finPrevisto = 0;
}

} // namespace platform

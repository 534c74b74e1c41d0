#pragma once
// Sound group: plays a WAVE image from memory without waiting for it, and stops it.

#include <QByteArray>

namespace platform {

// Starts playing a RIFF/WAVE image and returns at once. A sound that is still playing is never
// interrupted: then nothing new starts and the result is false. Without an audio device the call
// is quiet and returns false.
bool ReproducirSonido(const QByteArray& wav);

// True while a sound started here is still playing.
bool SonidoEnCurso();

// Stops whatever plays and releases the audio device.
void DetenerSonido();

} // namespace platform

#include "platform/sound.h"

#include <QCoreApplication>
#include <QTimer>

#include <SDL.h>

#include <thread>

namespace platform {

namespace {

constexpr Uint16 kMuestrasPorBuffer = 512;

SDL_AudioDeviceID dispositivo = 0;
SDL_AudioSpec formatoAbierto{};
bool audioIniciado = false;
bool sinAudio = false;

bool IniciarAudio()
{
    if (audioIniciado)
        return true;
    if (sinAudio)
        return false;
    // The program's own handling of the termination signal stays in place.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sinAudio = true;
        return false;
    }
    audioIniciado = true;
    return true;
}

// A device whose sound has ended is closed on a thread of its own: closing waits for SDL's audio
// thread, which would otherwise keep playing silence for as long as the program runs.
struct HiloCierre
{
    std::thread hilo;
    ~HiloCierre()
    {
        if (hilo.joinable())
            hilo.join();
    }
} cierre;
constexpr int kRevisionMs = 200;
bool revisionPendiente = false;
bool vacioEnRevisionAnterior = false;

void Esperar_Cierre()
{
    if (cierre.hilo.joinable())
        cierre.hilo.join();
}

// Looks at the device while the event loop runs: once its queue has been empty at two looks in a row
// (the last samples handed to the device have played), the device is closed in the background.
void Revisar_Dispositivo()
{
    revisionPendiente = false;
    if (dispositivo == 0)
        return;
    const bool vacio = SDL_GetQueuedAudioSize(dispositivo) == 0;
    if (vacio && vacioEnRevisionAnterior) {
        Esperar_Cierre();
        const SDL_AudioDeviceID cerrado = dispositivo;
        dispositivo = 0;
        cierre.hilo = std::thread([cerrado] { SDL_CloseAudioDevice(cerrado); });
        return;
    }
    vacioEnRevisionAnterior = vacio;
    revisionPendiente = true;
    QTimer::singleShot(kRevisionMs, QCoreApplication::instance(), Revisar_Dispositivo);
}

void Programar_Revision()
{
    vacioEnRevisionAnterior = false;
    if (revisionPendiente || !QCoreApplication::instance())
        return;
    revisionPendiente = true;
    QTimer::singleShot(kRevisionMs, QCoreApplication::instance(), Revisar_Dispositivo);
}

bool MismoFormato(const SDL_AudioSpec& a, const SDL_AudioSpec& b)
{
    return a.freq == b.freq && a.format == b.format && a.channels == b.channels;
}

void CerrarDispositivo()
{
    if (dispositivo != 0) {
        SDL_CloseAudioDevice(dispositivo);
        dispositivo = 0;
    }
}

// Opens (or keeps) a device in the sound's own format, so that the samples reach it unchanged.
bool PrepararDispositivo(const SDL_AudioSpec& formato)
{
    if (dispositivo != 0 && MismoFormato(formato, formatoAbierto))
        return true;
    CerrarDispositivo();
    SDL_AudioSpec pedido = formato;
    // A short device buffer: closing the device waits for the audio thread, which sleeps for one
    // buffer at a time (8,192 samples would be a whole second of an 8 kHz sound).
    pedido.samples = kMuestrasPorBuffer;
    pedido.callback = nullptr;
    pedido.userdata = nullptr;
    dispositivo = SDL_OpenAudioDevice(nullptr, 0, &pedido, &formatoAbierto, 0);
    return dispositivo != 0;
}

} // namespace

bool SonidoEnCurso()
{
    return dispositivo != 0 && SDL_GetQueuedAudioSize(dispositivo) > 0;
}

bool ReproducirSonido(const QByteArray& wav)
{
    if (SonidoEnCurso() || !IniciarAudio())
        return false;
    Esperar_Cierre();
    SDL_RWops* origen = SDL_RWFromConstMem(wav.constData(), static_cast<int>(wav.size()));
    if (!origen)
        return false;
    SDL_AudioSpec formato{};
    Uint8* muestras = nullptr;
    Uint32 largo = 0;
    if (!SDL_LoadWAV_RW(origen, 1, &formato, &muestras, &largo))
        return false;
    bool iniciado = false;
    if (PrepararDispositivo(formato) && SDL_QueueAudio(dispositivo, muestras, largo) == 0) {
        SDL_PauseAudioDevice(dispositivo, 0);
        iniciado = true;
        Programar_Revision();
    }
    SDL_FreeWAV(muestras);
    return iniciado;
}

void DetenerSonido()
{
    if (dispositivo != 0) {
        SDL_PauseAudioDevice(dispositivo, 1);
        SDL_ClearQueuedAudio(dispositivo);
    }
    CerrarDispositivo();
    Esperar_Cierre();
}

} // namespace platform

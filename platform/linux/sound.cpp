#include "platform/sound.h"

#include <QCoreApplication>
#include <QTimer>

#include <SDL.h>

#include <dlfcn.h>
#include <thread>

namespace platform {

namespace {

// The SDL library is loaded the first time a sound is to play, not at the program's start: it brings
// dozens of further libraries (sound servers, codecs, display back-ends) that a run which never plays
// a sound would load for nothing.
constexpr const char* kBibliotecaSDL = "libSDL2-2.0.so.0";

// The SDL functions this file calls, each looked up by its name once the library is loaded.
#define ABISORA_FUNCIONES_SDL(F)                                                                             \
    F(SDL_SetHint)                                                                                           \
    F(SDL_InitSubSystem)                                                                                     \
    F(SDL_RWFromConstMem)                                                                                    \
    F(SDL_LoadWAV_RW)                                                                                        \
    F(SDL_FreeWAV)                                                                                           \
    F(SDL_OpenAudioDevice)                                                                                   \
    F(SDL_CloseAudioDevice)                                                                                  \
    F(SDL_QueueAudio)                                                                                        \
    F(SDL_GetQueuedAudioSize)                                                                                \
    F(SDL_ClearQueuedAudio)                                                                                  \
    F(SDL_PauseAudioDevice)

struct FuncionesSDL
{
#define ABISORA_PUNTERO_SDL(nombre) decltype(&::nombre) nombre = nullptr;
    ABISORA_FUNCIONES_SDL(ABISORA_PUNTERO_SDL)
#undef ABISORA_PUNTERO_SDL
} sdl;

// Loads the library and finds every function; false (and the library let go) when it is missing or
// lacks one of them.
bool CargarSDL()
{
    void* biblioteca = ::dlopen(kBibliotecaSDL, RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca)
        return false;
    FuncionesSDL halladas;
    bool completas = true;
#define ABISORA_BUSCAR_SDL(nombre)                                                                           \
    halladas.nombre = reinterpret_cast<decltype(&::nombre)>(::dlsym(biblioteca, #nombre));                   \
    completas = completas && halladas.nombre != nullptr;
    ABISORA_FUNCIONES_SDL(ABISORA_BUSCAR_SDL)
#undef ABISORA_BUSCAR_SDL
    if (!completas) {
        ::dlclose(biblioteca);
        return false;
    }
    sdl = halladas;
    return true;
}

// A short device buffer, about 10 ms at the sound's own rate (a power of two): closing the device, as
// the show does when it ends, waits for SDL's audio thread, which sleeps for one buffer at a time and
// more when the device is paused (512 samples are 64 ms of the show's 8 kHz sound).
Uint16 MuestrasPorBuffer(int frecuencia)
{
    Uint16 muestras = 64;
    while (muestras < 4096 && muestras * 100 < frecuencia)
        muestras *= 2;
    return muestras;
}

SDL_AudioDeviceID dispositivo = 0;
SDL_AudioSpec formatoAbierto{};
bool audioIniciado = false;
// Set once the library or the audio device was found missing: later sounds do not try again.
bool sinAudio = false;

bool IniciarAudio()
{
    if (audioIniciado)
        return true;
    if (sinAudio)
        return false;
    if (!CargarSDL()) {
        sinAudio = true;
        return false;
    }
    // The program's own handling of the termination signal stays in place.
    sdl.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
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
    const bool vacio = sdl.SDL_GetQueuedAudioSize(dispositivo) == 0;
    if (vacio && vacioEnRevisionAnterior) {
        Esperar_Cierre();
        const SDL_AudioDeviceID cerrado = dispositivo;
        dispositivo = 0;
        cierre.hilo = std::thread([cerrado] { sdl.SDL_CloseAudioDevice(cerrado); });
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
        sdl.SDL_CloseAudioDevice(dispositivo);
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
    pedido.samples = MuestrasPorBuffer(formato.freq);
    pedido.callback = nullptr;
    pedido.userdata = nullptr;
    dispositivo = sdl.SDL_OpenAudioDevice(nullptr, 0, &pedido, &formatoAbierto, 0);
    return dispositivo != 0;
}

} // namespace

bool SonidoEnCurso()
{
    return dispositivo != 0 && sdl.SDL_GetQueuedAudioSize(dispositivo) > 0;
}

bool ReproducirSonido(const QByteArray& wav)
{
    if (SonidoEnCurso() || !IniciarAudio())
        return false;
    Esperar_Cierre();
    SDL_RWops* origen = sdl.SDL_RWFromConstMem(wav.constData(), static_cast<int>(wav.size()));
    if (!origen)
        return false;
    SDL_AudioSpec formato{};
    Uint8* muestras = nullptr;
    Uint32 largo = 0;
    if (!sdl.SDL_LoadWAV_RW(origen, 1, &formato, &muestras, &largo))
        return false;
    bool iniciado = false;
    if (PrepararDispositivo(formato) && sdl.SDL_QueueAudio(dispositivo, muestras, largo) == 0) {
        sdl.SDL_PauseAudioDevice(dispositivo, 0);
        iniciado = true;
        Programar_Revision();
    }
    sdl.SDL_FreeWAV(muestras);
    return iniciado;
}

void DetenerSonido()
{
    if (dispositivo != 0) {
        sdl.SDL_PauseAudioDevice(dispositivo, 1);
        sdl.SDL_ClearQueuedAudio(dispositivo);
    }
    CerrarDispositivo();
    Esperar_Cierre();
}

} // namespace platform

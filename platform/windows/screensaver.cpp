#include "platform/screensaver.h"

#include "platform/settings.h"
#include "platform/system.h"

#include <QDir>

#include <windows.h>

namespace platform {

namespace {
QString carpetaSistemaFijada;

QByteArray Ansi(const QString& ruta)
{
    return QDir::toNativeSeparators(RutaLocal(ruta)).toLocal8Bit();
}
} // namespace

QString CarpetaSistema()
{
    if (!carpetaSistemaFijada.isEmpty())
        return carpetaSistemaFijada;
    char carpeta[MAX_PATH + 1] = {};
    const UINT largo = ::GetSystemDirectoryA(carpeta, MAX_PATH);
    if (largo == 0 || largo > MAX_PATH)
        return QStringLiteral("C:\\Windows\\System32");
    QString resultado = QString::fromLocal8Bit(carpeta, static_cast<qsizetype>(largo));
    if (resultado.size() > 3 && resultado.endsWith(QLatin1Char('\\')))
        resultado.chop(1);
    return resultado;
}

void FijarCarpetaSistema(const QString& carpeta)
{
    carpetaSistemaFijada = carpeta;
}

bool EsFamiliaNT()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL hecho = ::GetVersionExA(&version);
#pragma GCC diagnostic pop
    return hecho && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The short form exists only for a path that exists; any other path comes back as given.
QString RutaCorta(const QString& ruta)
{
    const QByteArray larga = Ansi(ruta);
    const DWORD necesario = ::GetShortPathNameA(larga.constData(), nullptr, 0);
    if (necesario == 0)
        return ruta;
    QByteArray corta(static_cast<qsizetype>(necesario), '\0');
    const DWORD largo = ::GetShortPathNameA(larga.constData(), corta.data(), necesario);
    if (largo == 0 || largo >= necesario)
        return ruta;
    corta.truncate(static_cast<qsizetype>(largo));
    return QString::fromLocal8Bit(corta);
}

bool PonerEnCarpetaSistema(const QString& origen, const QString& /*instalado*/, const QString& destino)
{
    return ::CopyFileA(Ansi(origen).constData(), Ansi(destino).constData(), FALSE) != 0;
}

// The active screen saver is named in the user's desktop settings and, for programs that still read
// it, in the [boot] section of system.ini (in the Windows folder); the path is given in its short form
// as the [boot] section has always held it.
bool ActivarSalvapantallas(const QString& programa)
{
    const QString corta = RutaCorta(programa);
    const QString escritorio = QStringLiteral("Control Panel\\Desktop");
    bool hecho = GrabarValor(Ambito::Usuario, escritorio, QStringLiteral("SCRNSAVE.EXE"), corta);
    hecho =
        GrabarValor(Ambito::Usuario, escritorio, QStringLiteral("ScreenSaveActive"), QStringLiteral("1")) &&
        hecho;
    hecho = ::WritePrivateProfileStringA("boot", "SCRNSAVE.EXE", corta.toLocal8Bit().constData(),
                                         "system.ini") != 0 &&
            hecho;
    // Tells the running shell that the screen saver changed.
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
    return hecho;
}

} // namespace platform

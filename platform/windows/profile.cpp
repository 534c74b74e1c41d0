// Temporary until the OS-neutral profile reader is in: the system's own profile functions.
#include "platform/profile.h"

#include "platform/system.h"

#include <QDir>

#include <windows.h>

namespace platform {

// Reads one key with the system's own profile function, from the file that RutaLocal gives for
// `archivo`, passed in the local 8-bit encoding.
QByteArray GetPrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave,
                                    const QByteArray& porDefecto, int tamano, const QString& archivo)
{
    // A size of zero or below gives an empty result without calling Windows.
    if (tamano <= 0)
        return {};
    QByteArray buffer(tamano, '\0');
    const QByteArray ruta = QDir::toNativeSeparators(RutaLocal(archivo)).toLocal8Bit();
    const DWORD largo =
        ::GetPrivateProfileStringA(seccion.constData(), clave.constData(), porDefecto.constData(),
                                   buffer.data(), static_cast<DWORD>(tamano), ruta.constData());
    // Windows returns the count of characters copied without the closing null, so a 16-byte buffer
    // holding "abc" is cut to 3 bytes.
    buffer.truncate(static_cast<qsizetype>(largo));
    return buffer;
}

bool WritePrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave, const QByteArray& valor,
                                const QString& archivo)
{
    const QByteArray ruta = QDir::toNativeSeparators(RutaLocal(archivo)).toLocal8Bit();
    // True when Windows reports the key written.
    return ::WritePrivateProfileStringA(seccion.constData(), clave.constData(), valor.constData(),
                                        ruta.constData()) != 0;
}

} // namespace platform

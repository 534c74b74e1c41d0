/*
 * Turns Windows error codes into results and writes string or DWORD values into a registry key the
 * caller has already opened and will close, each write reporting only whether RegSetValueExW
 * succeeded.
 */
#include "platform/windows/registro.h"

#include <string>

namespace platform {

Resultado SegunError(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return Resultado::Hecho;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_WRITE_PROTECT:
        return Resultado::SinPermiso;
    default:
        return Resultado::Fallido;
    }
}

bool GrabarTexto(HKEY llave, const wchar_t* nombre, const QString& texto)
{
    const std::wstring valor = texto.toStdWString();
    // The size is in bytes and counts the closing NUL, so "hola" is stored as (4 + 1) * 2 = 10
    // bytes.
    return ::RegSetValueExW(llave, nombre, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                            static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool GrabarNumero(HKEY llave, const wchar_t* nombre, DWORD numero)
{
    return ::RegSetValueExW(llave, nombre, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&numero),
                            sizeof numero) == ERROR_SUCCESS;
}

} // namespace platform

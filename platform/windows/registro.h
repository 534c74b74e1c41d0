#pragma once
// What the Windows platform's files share: how an error code reads as a result, and writing one value
// into an open registry key.

#include "platform/screensaver.h"

#include <QString>

#include <windows.h>

namespace platform {

// What a failed call's error code says about the failure (ERROR_SUCCESS reads as Hecho).
Resultado SegunError(DWORD error);

// Writes the string value `nombre` (null: the key's default value) into the open key `llave`.
bool GrabarTexto(HKEY llave, const wchar_t* nombre, const QString& texto);
// Writes the DWORD value `nombre` into the open key `llave`.
bool GrabarNumero(HKEY llave, const wchar_t* nombre, DWORD numero);

} // namespace platform

#pragma once
// Windows' own folders as Windows reports them, with the usual folder when it cannot say. The reader
// is a parameter so that tests can make it fail.

#include <QString>

#include <windows.h>

namespace platform {

// GetWindowsDirectoryA and GetSystemDirectoryA have this form.
using LectorCarpeta = UINT(WINAPI*)(LPSTR, UINT);

// Windows' folder (the one that holds system.ini), without a trailing separator; C:\Windows when
// `leer` fails.
QString CarpetaWindows(LectorCarpeta leer = &::GetWindowsDirectoryA);

// The system folder (System32), without a trailing separator; C:\Windows\System32 when `leer` fails.
QString CarpetaSistemaDeWindows(LectorCarpeta leer = &::GetSystemDirectoryA);

} // namespace platform

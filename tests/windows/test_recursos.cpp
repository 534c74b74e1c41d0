// What the three program files carry for Windows: the icon, the version resource with the maker's name,
// and in the screen saver its name for the display settings and the WAVE resource 101, the bubbling
// sound byte for byte.
#include "Comun.h"

#include "common/Entorno.h"

#include <QDir>
#include <gtest/gtest.h>

#include <windows.h>

namespace {

// The full path of a built program inside the ABISORA_PROGRAMAS folder.
QString Programa(const char* nombre)
{
    return QStringLiteral(ABISORA_PROGRAMAS "/") + QLatin1String(nombre);
}

// The value of one string of the version resource (language Spanish, code page 1252).
QString Version(const QString& archivo, const char* nombre)
{
    const QByteArray ruta = QDir::toNativeSeparators(archivo).toLocal8Bit();
    DWORD nada = 0;
    const DWORD largo = ::GetFileVersionInfoSizeA(ruta.constData(), &nada);
    if (largo == 0)
        return {};
    // Sized exactly as the system asked, since GetFileVersionInfoA fills the whole block that
    // VerQueryValueA then searches.
    QByteArray datos(largo, '\0');
    if (!::GetFileVersionInfoA(ruta.constData(), 0, largo, datos.data()))
        return {};
    char* valor = nullptr;
    UINT tamano = 0;
    // The block name is the language id followed by the code page in hex, so 04E4 is 1252; a
    // resource kept under another language or code page reads as empty here.
    const QByteArray clave = QByteArray("\\StringFileInfo\\0C0A04E4\\") + nombre;
    if (!::VerQueryValueA(datos.constData(), clave.constData(), reinterpret_cast<void**>(&valor), &tamano) ||
        !valor)
        return {};
    // The pointer points into datos, so the text is converted before datos goes out of scope.
    return QString::fromLocal8Bit(valor);
}

TEST(Recursos, EveryProgramCarriesItsIconAndVersion)
{
    const struct
    {
        const char* archivo;
        const char* descripcion;
    } programas[] = {
        {"Abisora.scr", "Abisora - Screen Saver"},
        {"Halvex.exe", "Halvex - descarga de tesvos"},
        {"Instalador.exe", "Instalador de Abisora"},
    };
    for (const auto& programa : programas) {
        SCOPED_TRACE(programa.archivo);
        const QString archivo = Programa(programa.archivo);
        EXPECT_EQ(Version(archivo, "CompanyName"), "KVT");
        EXPECT_EQ(Version(archivo, "FileDescription"), programa.descripcion);
        EXPECT_EQ(Version(archivo, "OriginalFilename"), programa.archivo);
        EXPECT_EQ(Version(archivo, "LegalCopyright"), QStringLiteral("Copyright © 2026 Kavetra (KVT)"));
        // Loaded as data and image resource only, so the program's code never runs while its
        // resources are looked up.
        HMODULE modulo = ::LoadLibraryExA(QDir::toNativeSeparators(archivo).toLocal8Bit().constData(),
                                          nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(modulo, nullptr);
        // Group icon number 1; only its presence is checked, not the images it holds.
        EXPECT_NE(::FindResourceA(modulo, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)),
                  nullptr); // RT_GROUP_ICON
        ::FreeLibrary(modulo);
    }
}

TEST(Recursos, TheScreenSaverCarriesItsNameAndTheBubblingSound)
{
    HMODULE modulo =
        ::LoadLibraryExA(QDir::toNativeSeparators(Programa("Abisora.scr")).toLocal8Bit().constData(), nullptr,
                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(modulo, nullptr);
    char nombre[64] = {};
    // String 1 of the string table; LoadStringA returns the number of characters copied, zero when
    // the string is missing.
    EXPECT_GT(::LoadStringA(modulo, 1, nombre, sizeof nombre), 0);
    EXPECT_STREQ(nombre, "Abisora");
    // The type is given by the name "WAVE", not by a number, and the sound is resource 101.
    HRSRC sonido = ::FindResourceA(modulo, MAKEINTRESOURCEA(101), "WAVE");
    ASSERT_NE(sonido, nullptr);
    const DWORD largo = ::SizeofResource(modulo, sonido);
    const void* datos = ::LockResource(::LoadResource(modulo, sonido));
    ASSERT_NE(datos, nullptr);
    // The whole resource is compared with the source sound file, so a trimmed or re-encoded copy
    // fails.
    EXPECT_EQ(QByteArray(static_cast<const char*>(datos), largo),
              LeerArchivo(QStringLiteral(ABISORA_FUENTES "/resources/salvapantallas/burbujas.wav")));
    ::FreeLibrary(modulo);
}

} // namespace

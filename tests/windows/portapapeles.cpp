// Writes the text on the Windows clipboard, in UTF-8, to the file named by its first argument (an empty
// file when the clipboard holds no text). Lets a test script read what a program copied.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string texto;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE datos = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* ancho = static_cast<const wchar_t*>(::GlobalLock(datos))) {
                const int largo = ::WideCharToMultiByte(CP_UTF8, 0, ancho, -1, nullptr, 0, nullptr, nullptr);
                if (largo > 1) {
                    texto.resize(static_cast<size_t>(largo));
                    ::WideCharToMultiByte(CP_UTF8, 0, ancho, -1, texto.data(), largo, nullptr, nullptr);
                    texto.resize(static_cast<size_t>(largo - 1));
                }
                ::GlobalUnlock(datos);
            }
        }
        ::CloseClipboard();
    }
    FILE* salida = std::fopen(argv[1], "wb");
    if (!salida)
        return 1;
    std::fwrite(texto.data(), 1, texto.size(), salida);
    std::fclose(salida);
    return 0;
}

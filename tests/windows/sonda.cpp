// Answers a test script's questions about the Windows session, writing the answer in UTF-8 to the file
// named by its last argument:
//   sonda portapapeles FILE      the text on the clipboard (empty when it holds no text);
//   sonda dueno TITLE FILE       the number of the window that owns the top-level window whose title
//                                is TITLE, in decimal (0 for none; nothing when there is no such window).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* ancho)
{
    std::string texto;
    const int largo = ::WideCharToMultiByte(CP_UTF8, 0, ancho, -1, nullptr, 0, nullptr, nullptr);
    if (largo > 1) {
        texto.resize(static_cast<size_t>(largo));
        ::WideCharToMultiByte(CP_UTF8, 0, ancho, -1, texto.data(), largo, nullptr, nullptr);
        texto.resize(static_cast<size_t>(largo - 1));
    }
    return texto;
}

std::string Portapapeles()
{
    std::string texto;
    if (!::OpenClipboard(nullptr))
        return texto;
    if (HANDLE datos = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* ancho = static_cast<const wchar_t*>(::GlobalLock(datos))) {
            texto = Utf8(ancho);
            ::GlobalUnlock(datos);
        }
    }
    ::CloseClipboard();
    return texto;
}

std::string Dueno(const char* titulo)
{
    const HWND ventana = ::FindWindowA(nullptr, titulo);
    if (!ventana)
        return {};
    return std::to_string(reinterpret_cast<uintptr_t>(::GetWindow(ventana, GW_OWNER)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string pregunta = argv[1];
    std::string respuesta;
    if (pregunta == "portapapeles")
        respuesta = Portapapeles();
    else if (pregunta == "dueno" && argc == 4)
        respuesta = Dueno(argv[2]);
    else
        return 2;
    FILE* salida = std::fopen(argv[argc - 1], "wb");
    if (!salida)
        return 1;
    std::fwrite(respuesta.data(), 1, respuesta.size(), salida);
    std::fclose(salida);
    return 0;
}

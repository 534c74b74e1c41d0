// Answers a test script's questions about the Windows session, writing the answer in UTF-8 to the file
// named by its last argument:
//   sonda portapapeles FILE      the text on the clipboard (empty when it holds no text);
//   sonda dueno TITLE FILE       the number of the window that owns the top-level window whose title
//                                is TITLE, in decimal (0 for none; nothing when there is no such window);
//   sonda vinculo LNK FILE       the target of the shortcut LNK read through the wide interface (in its
//                                long form), then a
//                                line "existe" or "falta" for that target (nothing when it cannot be read);
//   sonda retener RUTA FILE      opens RUTA without letting anyone delete it, writes "1" once it holds
//                                it and keeps it open until it is ended.
//   sonda ejecutar ORDEN SALIDA ERRORES CODIGO
//                                runs the command line held in the file ORDEN (UTF-8) as Windows runs
//                                a command it keeps (CreateProcess, as Installed apps runs an uninstall
//                                command), with its standard output and error into the files SALIDA
//                                and ERRORES, waits for it and writes its exit status into CODIGO.
// Arguments are taken from the wide command line, so that any folder name reaches it whole.
#include <windows.h>

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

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

std::string Vinculo(const wchar_t* archivo)
{
    std::string texto;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* vinculo = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&vinculo))))
        return texto;
    IPersistFile* persistente = nullptr;
    if (SUCCEEDED(vinculo->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persistente)))) {
        wchar_t ruta[MAX_PATH + 1] = {};
        if (SUCCEEDED(persistente->Load(archivo, STGM_READ)) &&
            SUCCEEDED(vinculo->GetPath(ruta, MAX_PATH, nullptr, 0)) && ruta[0]) {
            // In its long form, whichever form the shortcut keeps.
            wchar_t larga[MAX_PATH + 1] = {};
            const DWORD largo = ::GetLongPathNameW(ruta, larga, MAX_PATH);
            texto = Utf8(largo > 0 && largo <= MAX_PATH ? larga : ruta) + "\n" +
                    (::GetFileAttributesW(ruta) != INVALID_FILE_ATTRIBUTES ? "existe" : "falta");
        }
        persistente->Release();
    }
    vinculo->Release();
    return texto;
}

std::wstring Ancho(const std::string& texto)
{
    std::wstring ancho;
    const int largo = ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), int(texto.size()), nullptr, 0);
    ancho.resize(size_t(largo));
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), int(texto.size()), ancho.data(), largo);
    return ancho;
}

HANDLE Heredable(const wchar_t* archivo)
{
    SECURITY_ATTRIBUTES atributos = {sizeof atributos, nullptr, TRUE};
    return ::CreateFileW(archivo, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &atributos,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The exit status, or -1 when the command could not be started.
long Ejecutar(const wchar_t* orden, const wchar_t* salida, const wchar_t* errores)
{
    FILE* archivo = ::_wfopen(orden, L"rb");
    if (!archivo)
        return -1;
    std::string texto;
    char bloque[4096];
    for (size_t leido; (leido = std::fread(bloque, 1, sizeof bloque, archivo)) > 0;)
        texto.append(bloque, leido);
    std::fclose(archivo);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r'))
        texto.pop_back();
    std::wstring linea = Ancho(texto);
    STARTUPINFOW inicio = {};
    inicio.cb = sizeof inicio;
    inicio.dwFlags = STARTF_USESTDHANDLES;
    inicio.hStdOutput = Heredable(salida);
    inicio.hStdError = Heredable(errores);
    PROCESS_INFORMATION proceso = {};
    const BOOL iniciado = ::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                           &inicio, &proceso);
    ::CloseHandle(inicio.hStdOutput);
    ::CloseHandle(inicio.hStdError);
    if (!iniciado)
        return -1;
    ::WaitForSingleObject(proceso.hProcess, INFINITE);
    DWORD codigo = 0;
    ::GetExitCodeProcess(proceso.hProcess, &codigo);
    ::CloseHandle(proceso.hThread);
    ::CloseHandle(proceso.hProcess);
    return long(codigo);
}

bool Escribir(const wchar_t* archivo, const std::string& respuesta)
{
    FILE* salida = ::_wfopen(archivo, L"wb");
    if (!salida)
        return false;
    std::fwrite(respuesta.data(), 1, respuesta.size(), salida);
    std::fclose(salida);
    return true;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc < 3)
        return 2;
    const std::wstring pregunta = argv[1];
    std::string respuesta;
    if (pregunta == L"portapapeles") {
        respuesta = Portapapeles();
    } else if (pregunta == L"dueno" && argc == 4) {
        respuesta = Dueno(Utf8(argv[2]).c_str());
    } else if (pregunta == L"vinculo" && argc == 4) {
        respuesta = Vinculo(argv[2]);
    } else if (pregunta == L"ejecutar" && argc == 6) {
        respuesta = std::to_string(Ejecutar(argv[2], argv[3], argv[4]));
    } else if (pregunta == L"retener" && argc == 4) {
        HANDLE archivo =
            ::CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (archivo == INVALID_HANDLE_VALUE || !Escribir(argv[3], "1"))
            return 1;
        ::Sleep(INFINITE);
    } else {
        return 2;
    }
    return Escribir(argv[argc - 1], respuesta) ? 0 : 1;
}

// A window of another program for the preview test: a plain Windows window whose client area is solid
// magenta. Writes its window number in decimal to the file named by its first argument; twice a
// second it writes to the file named by its second argument its own process and client size, then one
// line per child window: the child's process, size and visibility. Runs until it is closed.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

const char* informe = nullptr;

// Written under another name and renamed, so that a reader never sees half a file.
void Escribir(const char* archivo, const std::string& texto)
{
    const std::string temporal = std::string(archivo) + ".tmp";
    if (FILE* f = std::fopen(temporal.c_str(), "wb")) {
        std::fputs(texto.c_str(), f);
        std::fclose(f);
        MoveFileExA(temporal.c_str(), archivo, MOVEFILE_REPLACE_EXISTING);
    }
}

std::string Linea(const char* que, DWORD proceso, const RECT& r, bool visible)
{
    char linea[160];
    std::snprintf(linea, sizeof linea, "%s %lu %ld %ld %d\n", que, static_cast<unsigned long>(proceso),
                  r.right - r.left, r.bottom - r.top, visible ? 1 : 0);
    return linea;
}

BOOL CALLBACK AnotarHijo(HWND hijo, LPARAM contexto)
{
    auto* texto = reinterpret_cast<std::string*>(contexto);
    DWORD proceso = 0;
    GetWindowThreadProcessId(hijo, &proceso);
    RECT r = {};
    GetClientRect(hijo, &r);
    *texto += Linea("hijo", proceso, r, IsWindowVisible(hijo));
    return TRUE;
}

LRESULT CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l)
{
    if (mensaje == WM_TIMER && informe) {
        RECT r = {};
        GetClientRect(ventana, &r);
        std::string texto = Linea("cliente", GetCurrentProcessId(), r, true);
        EnumChildWindows(ventana, AnotarHijo, reinterpret_cast<LPARAM>(&texto));
        Escribir(informe, texto);
        return 0;
    }
    if (mensaje == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(ventana, mensaje, w, l);
}

} // namespace

int main(int argc, char** argv)
{
    WNDCLASSA clase = {};
    clase.lpfnWndProc = Procedimiento;
    clase.hInstance = GetModuleHandleA(nullptr);
    clase.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    clase.lpszClassName = "VentanaAnfitriona";
    RegisterClassA(&clase);
    HWND ventana =
        CreateWindowExA(0, clase.lpszClassName, "Ventana anfitriona", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                        100, 340, 280, nullptr, nullptr, clase.hInstance, nullptr);
    if (!ventana)
        return 1;
    if (argc > 2) {
        informe = argv[2];
        SetTimer(ventana, 1, 500, nullptr);
    }
    if (argc > 1)
        Escribir(argv[1], std::to_string(reinterpret_cast<UINT_PTR>(ventana)) + "\n");
    MSG mensaje;
    while (GetMessageA(&mensaje, nullptr, 0, 0) > 0) {
        TranslateMessage(&mensaje);
        DispatchMessageA(&mensaje);
    }
    return 0;
}

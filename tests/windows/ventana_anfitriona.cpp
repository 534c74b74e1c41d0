// A window of another program for the preview test: a plain Windows window whose client area is solid
// magenta. Writes its window number in decimal to the file named by its argument, then runs until it is
// closed.
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK Procedimiento(HWND ventana, UINT mensaje, WPARAM w, LPARAM l)
{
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
    if (argc > 1) {
        // Written under another name and renamed, so that a reader never sees half a number.
        char temporal[MAX_PATH + 8];
        std::snprintf(temporal, sizeof temporal, "%s.tmp", argv[1]);
        if (FILE* f = std::fopen(temporal, "w")) {
            std::fprintf(f, "%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(ventana)));
            std::fclose(f);
            MoveFileExA(temporal, argv[1], MOVEFILE_REPLACE_EXISTING);
        }
    }
    MSG mensaje;
    while (GetMessageA(&mensaje, nullptr, 0, 0) > 0) {
        TranslateMessage(&mensaje);
        DispatchMessageA(&mensaje);
    }
    return 0;
}

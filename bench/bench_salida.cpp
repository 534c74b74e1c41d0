// How long the show stays on the screen after the input that ends it: starts a program (the show, or a
// peer such as an xscreensaver hack with -root) on the display in DISPLAY, waits until its window
// covers the screen, lets it run, then ends it with a key press, a click or the termination signal and
// measures the time until the window is gone from the screen (unmapped or destroyed) and until the
// program has ended.
//
//   bench_salida tecla|clic|senal repeticiones program [arguments...]
//
// Prints one line per repetition and the median, in milliseconds.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Reloj = std::chrono::steady_clock;

double Ms(Reloj::time_point a, Reloj::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The first viewable child of the root window (at any depth below a window manager frame) that covers
// the whole screen and was not there before the program started.
std::optional<xcb_window_t> Ventana_Completa(xcb_connection_t* c, xcb_window_t raiz, int ancho, int alto,
                                             const std::vector<xcb_window_t>& antes)
{
    auto arbol = xcb_query_tree_reply(c, xcb_query_tree(c, raiz), nullptr);
    if (!arbol)
        return std::nullopt;
    const xcb_window_t* hijos = xcb_query_tree_children(arbol);
    const int n = xcb_query_tree_children_length(arbol);
    std::optional<xcb_window_t> hallada;
    for (int i = n - 1; i >= 0 && !hallada; --i) {
        if (std::find(antes.begin(), antes.end(), hijos[i]) != antes.end())
            continue;
        auto atributos = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, hijos[i]), nullptr);
        auto geometria = xcb_get_geometry_reply(c, xcb_get_geometry(c, hijos[i]), nullptr);
        if (atributos && geometria && atributos->map_state == XCB_MAP_STATE_VIEWABLE &&
            geometria->width >= ancho && geometria->height >= alto)
            hallada = hijos[i];
        std::free(atributos);
        std::free(geometria);
    }
    std::free(arbol);
    return hallada;
}

std::vector<xcb_window_t> Hijos(xcb_connection_t* c, xcb_window_t raiz)
{
    std::vector<xcb_window_t> lista;
    if (auto arbol = xcb_query_tree_reply(c, xcb_query_tree(c, raiz), nullptr)) {
        lista.assign(xcb_query_tree_children(arbol),
                     xcb_query_tree_children(arbol) + xcb_query_tree_children_length(arbol));
        std::free(arbol);
    }
    return lista;
}

// A key press and release, or a button press and release, sent to the window as if typed there.
void Enviar_Entrada(xcb_connection_t* c, xcb_window_t raiz, xcb_window_t ventana, bool tecla)
{
    for (const bool pulsada : {true, false}) {
        xcb_key_press_event_t e{};
        if (tecla)
            e.response_type = pulsada ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        else
            e.response_type = pulsada ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
        e.detail = tecla ? 38 : 1; // the "a" key of the usual keymaps; the left button
        e.time = XCB_CURRENT_TIME;
        e.root = raiz;
        e.event = ventana;
        e.child = XCB_NONE;
        e.event_x = e.root_x = 100;
        e.event_y = e.root_y = 100;
        e.same_screen = 1;
        const uint32_t mascara =
            tecla ? (pulsada ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE)
                  : (pulsada ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE);
        xcb_send_event(c, 0, ventana, mascara, reinterpret_cast<const char*>(&e));
    }
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "use: %s tecla|clic|senal repeticiones program [arguments...]\n", argv[0]);
        return 2;
    }
    const std::string modo = argv[1];
    const int repeticiones = std::max(1, std::atoi(argv[2]));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<double> fuera, fin;
    for (int r = 0; r < repeticiones; ++r) {
        const std::vector<xcb_window_t> antes = Hijos(c, pantalla->root);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        std::optional<xcb_window_t> ventana;
        const auto limite = Reloj::now() + std::chrono::seconds(20);
        while (!ventana && Reloj::now() < limite) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ventana = Ventana_Completa(c, pantalla->root, pantalla->width_in_pixels,
                                       pantalla->height_in_pixels, antes);
        }
        if (!ventana) {
            std::fprintf(stderr, "no window appeared\n");
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return 1;
        }
        const uint32_t estructura = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, *ventana, XCB_CW_EVENT_MASK, &estructura);
        xcb_flush(c);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            std::free(e);

        const auto t0 = Reloj::now();
        if (modo == "senal")
            kill(pid, SIGTERM);
        else
            Enviar_Entrada(c, pantalla->root, *ventana, modo == "tecla");
        std::optional<Reloj::time_point> t1;
        while (!t1) {
            xcb_generic_event_t* e = xcb_wait_for_event(c);
            if (!e)
                break;
            const auto tipo = e->response_type & 0x7f;
            if (tipo == XCB_UNMAP_NOTIFY || tipo == XCB_DESTROY_NOTIFY)
                t1 = Reloj::now();
            std::free(e);
        }
        int estado = 0;
        waitpid(pid, &estado, 0);
        const auto t2 = Reloj::now();
        fuera.push_back(t1 ? Ms(t0, *t1) : -1);
        fin.push_back(Ms(t0, t2));
        std::printf("%d: gone from the screen %.1f ms, program ended %.1f ms\n", r + 1, fuera.back(),
                    fin.back());
    }
    auto mediana = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("median: gone from the screen %.1f ms, program ended %.1f ms\n", mediana(fuera),
                mediana(fin));
    xcb_disconnect(c);
    return 0;
}

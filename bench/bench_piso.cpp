// The least an animation of 100 frames a second can cost: a window of the given size that wakes
// every 10 ms and sends the X server one one-pixel fill, for the given seconds. bench/comparar_show.sh
// measures it beside the show, as the floor under any program that moves its picture 100 times a
// second on this machine (each wake-up of the program and of the X server has its price).
//
//   bench_piso [seconds] [width x height] [X11 window id to draw in instead of a window of its own]
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    const int segundos = argc > 1 ? std::atoi(argv[1]) : 30;
    int ancho = 1920, alto = 1080;
    if (argc > 2)
        std::sscanf(argv[2], "%dx%d", &ancho, &alto);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_piso: no X display\n");
        return 1;
    }
    xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t ventana = argc > 3 ? static_cast<xcb_window_t>(std::strtoul(argv[3], nullptr, 0)) : 0;
    if (ventana == 0) {
        ventana = xcb_generate_id(c);
        const uint32_t fondo[] = {pantalla->black_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, ventana, pantalla->root, 0, 0, ancho, alto, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, pantalla->root_visual, XCB_CW_BACK_PIXEL, fondo);
        xcb_map_window(c, ventana);
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t tinta[] = {pantalla->white_pixel};
    xcb_create_gc(c, gc, ventana, XCB_GC_FOREGROUND, tinta);
    xcb_flush(c);
    timespec hora{};
    clock_gettime(CLOCK_MONOTONIC, &hora);
    for (int paso = 0; paso < segundos * 100; ++paso) {
        hora.tv_nsec += 10'000'000;
        if (hora.tv_nsec >= 1'000'000'000) {
            hora.tv_nsec -= 1'000'000'000;
            ++hora.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &hora, nullptr);
        const xcb_rectangle_t punto{static_cast<int16_t>(paso % ancho), static_cast<int16_t>(alto / 2), 1, 1};
        xcb_poly_fill_rectangle(c, ventana, gc, 1, &punto);
        xcb_flush(c);
    }
    xcb_disconnect(c);
    return 0;
}

#pragma once
// The X server connection Qt uses for this program's windows (null without an X11 display).

#include <xcb/xcb.h>

namespace platform {

xcb_connection_t* ConexionX11();

} // namespace platform

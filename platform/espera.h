#pragma once
// Who waits for the user's idleness before the show starts.

namespace platform {

// True on a session where no screen-saver program of the system owns the wait, so that Abisora's own
// watcher starts the show after the wait time that the user sets in Abisora's options (a Wayland
// session without xscreensaver). False where the system's screen-saver settings own the wait
// (Windows, xscreensaver).
bool EsperaPropia();

} // namespace platform

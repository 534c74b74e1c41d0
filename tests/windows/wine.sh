# shellcheck shell=bash
# Shared by the Windows test scripts: Wine with a private prefix and home inside the Windows build
# folder (so shortcuts and registry writes never reach the user's own), prepared once.
#   ABISORA_BUILD     the Windows build folder
#   ABISORA_HOST_BIN  bin folder of the Linux build (site server, Linux downloader)
#   ABISORA_FUENTES   the source tree
set -euo pipefail
: "${ABISORA_BUILD:?}" "${ABISORA_FUENTES:?}"
WINE=${WINE:-/usr/lib/wine/wine64}
[ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine)
export WINEPREFIX=$ABISORA_BUILD/wineprefix
export HOME=$ABISORA_BUILD/wine-home
export WINEDEBUG=-all
# No menu entries or file associations on the Linux side for what the tests install; no sound card here;
# a crash ends the program at once instead of waiting in the debugger.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d;winealsa.drv=d;winepulse.drv=d;winedbg.exe=d"
export LANG=es_ES.UTF-8 LC_ALL=
unset DISPLAY
mkdir -p "$HOME"

WINESERVER=${WINE%64}server
[ -x "$WINESERVER" ] || WINESERVER=wineserver

preparar_prefijo() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        "$WINE" wineboot -i >/dev/null 2>&1
        "$WINESERVER" -w 2>/dev/null || true
    fi
    preparar_fuentes
}

# The faces the windows are designed with, as Windows has them: Tahoma and the bitmap "MS Sans Serif"
# from Wine's own fonts (without them Wine draws with whatever the host has), and stand-ins for the
# faces Wine does not ship: "Comic Sans MS" and "Microsoft Sans Serif", the scalable twin of
# "MS Sans Serif".
preparar_fuentes() {
    local fuentes=$WINEPREFIX/drive_c/windows/Fonts origen=/usr/share/wine/fonts
    [ -f "$fuentes/sserife.fon" ] && return 0
    [ -f "$origen/sserife.fon" ] || { echo "no Wine fonts in $origen (package fonts-wine)" >&2; return 0; }
    mkdir -p "$fuentes"
    cp "$origen/tahoma.ttf" "$origen/tahomabd.ttf" "$origen/sserife.fon" "$fuentes/"
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"Comic Sans MS"="Comic Neue"' '"Microsoft Sans Serif"="Tahoma"' '' >"$WINEPREFIX/fuentes.reg"
    "$WINE" regedit /s "Z:$WINEPREFIX/fuentes.reg" >/dev/null 2>&1 || true
    "$WINESERVER" -w 2>/dev/null || true
}

# Ends every process of the private prefix and its server. Wine's desktop process keeps the display it
# was started with, so this runs whenever the display changes.
parar_wine() {
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
}

# Starts the site server serving $1 with the faults that follow; sets SITIO and SERVIDOR_PID. Its
# standard input is a pipe kept open by this shell: closing it (parar_sitio) ends the server.
iniciar_sitio() {
    local salida
    salida=$(mktemp)
    exec {ENTRADA_SITIO}> >(exec "$ABISORA_HOST_BIN/servidor_fallas" "$@" >"$salida")
    for _ in $(seq 100); do
        SITIO=$(head -n 1 "$salida")
        [ -n "$SITIO" ] && break
        sleep 0.1
    done
    rm -f "$salida"
    [ -n "$SITIO" ] || { echo "the site server did not start" >&2; return 1; }
}

parar_sitio() {
    exec {ENTRADA_SITIO}>&-
}

# A private X server for Wine's windows (Wine makes no window at all, not even a hidden one, without a
# display), of the size $1 (800x600 unless given); sets DISPLAY and XVFB_PID. Stopped by parar_xvfb.
iniciar_xvfb() {
    local numero tamano=${1:-800x600}
    for _ in $(seq 20); do
        numero=$((RANDOM % 20000 + 300))
        [ -e "/tmp/.X11-unix/X$numero" ] && continue
        Xvfb ":$numero" -screen 0 "${tamano}x24" -nolisten tcp -wr >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$numero" ] && break; sleep 0.1; done
        if [ -e "/tmp/.X11-unix/X$numero" ]; then
            parar_wine
            export DISPLAY=":$numero"
            return 0
        fi
        kill "$XVFB_PID" 2>/dev/null || true
    done
    echo "no X server could be started" >&2
    return 1
}

parar_xvfb() {
    parar_wine
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

preparar_prefijo
parar_wine

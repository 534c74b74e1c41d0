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
# No menu entries or file associations on the Linux side for what the tests install.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export LANG=es_ES.UTF-8 LC_ALL=
unset DISPLAY
mkdir -p "$HOME"

preparar_prefijo() {
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    "$WINE" wineboot -i >/dev/null 2>&1
    "${WINE%64}server" -w 2>/dev/null || wineserver -w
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

preparar_prefijo

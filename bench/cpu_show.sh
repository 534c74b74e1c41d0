#!/usr/bin/env bash
# Runs the show of build/demo (made by ./run, with its private settings) on a private 1920 x 1080 Xvfb
# for a number of seconds and prints the CPU time the screen saver used (as /usr/bin/time gives it)
# and the CPU time the X server used meanwhile.
#
#   bench/cpu_show.sh [seconds] [program and arguments]
#
# The program defaults to the screen saver's show ("build/demo/Abisora.scr /s"); any other program,
# such as a screen saver of another package, is measured the same way.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-30}
shift || true
if [[ $# -eq 0 ]]; then
    set -- "$raiz/build/demo/Abisora.scr" /s
fi
config="$raiz/build/demo-config"
if [[ ! -x "$raiz/build/demo/Abisora.scr" ]]; then
    echo "build/demo is missing: run ./run first" >&2
    exit 1
fi
export XDG_CONFIG_HOME="$config/usuario" XDG_CONFIG_DIRS="$config/maquina" XDG_RUNTIME_DIR="$config/runtime"
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb

pantalla=":$((RANDOM % 400 + 500))"
Xvfb "$pantalla" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
sleep 1
cpu_x() { awk '{print $14 + $15}' "/proc/$xvfb/stat"; }
antes=$(cpu_x)
# timeout ends the program after the given time (exit status 124), which is the expected way out.
resultado=$(DISPLAY="$pantalla" /usr/bin/time -f '%U %S %e' timeout -s TERM "$segundos" "$@" 2>&1 >/dev/null |
    tail -n 1) || true
despues=$(cpu_x)
read -r usuario sistema transcurrido <<<"$resultado"
awk -v u="$usuario" -v s="$sistema" -v e="$transcurrido" -v x="$((despues - antes))" -v hz="$(getconf CLK_TCK)" '
BEGIN {
    printf "program:  %.2f s user + %.2f s system in %.1f s = %.1f %% of one core\n", u, s, e, 100 * (u + s) / e
    printf "X server: %.2f s = %.1f %% of one core\n", x / hz, 100 * x / hz / e
}'

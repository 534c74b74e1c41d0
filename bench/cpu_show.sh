#!/usr/bin/env bash
# CPU and peak memory of one screen saver on a private Xvfb: the program's own CPU time (as
# /usr/bin/time gives it), the X server's CPU time over the same run, and the program's peak resident
# memory.
#
#   bench/cpu_show.sh [seconds] [program and arguments]
#
# Environment:
#   TAMANO=1920x1080   the screen size
#   VISTA=152x112      run inside a host window of this size (a preview); the text %VENTANA% in the
#                      arguments becomes the host window's number (decimal), %VENTANA_HEX% the same in
#                      hexadecimal
#   SALIDA=corta       print one line "program% xserver% total% peakMB" instead of the sentences
#   CALENTAR=5         let the program run 5 seconds before counting, so that its start-up is left out
#
# The program defaults to the screen saver's show ("build/bin/Abisora.scr /s") on a files folder made
# from sample/site by bench/carpeta_demo.sh, with the settings of that folder's settings folders; any
# other program, such as a screen saver of another package, is measured the same way.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-30}
shift || true
demo="${DEMO:-$raiz/build/bench-demo}"
if [[ ! -f "$demo/Abisora.ini" ]]; then
    "$raiz/bench/carpeta_demo.sh" "$demo" >/dev/null
fi
if [[ $# -eq 0 ]]; then
    set -- "$raiz/build/bin/Abisora.scr" /s
fi
export XDG_CONFIG_HOME="$demo-config/usuario" XDG_CONFIG_DIRS="$demo-config/maquina"
export XDG_RUNTIME_DIR="$demo-config/runtime"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} QT_QPA_PLATFORM=xcb
# xscreensaver runs its hacks with its own folder on PATH: text hacks start xscreensaver-text from it.
export PATH="/usr/libexec/xscreensaver:$PATH"

# A display number that no other X server holds (nor a lock left behind by one).
numero=$((RANDOM % 400 + 500))
while [[ -e "/tmp/.X$numero-lock" || -e "/tmp/.X11-unix/X$numero" ]]; do
    numero=$((RANDOM % 400 + 500))
done
pantalla=":$numero"
Xvfb "$pantalla" -screen 0 "${TAMANO:-1920x1080}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
anfitrion=
trap 'kill $anfitrion "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [[ -S "/tmp/.X11-unix/X${pantalla#:}" ]] && break
    sleep 0.1
done
sleep 0.3
if ! kill -0 "$xvfb" 2>/dev/null; then
    echo "cpu_show.sh: the X server for $pantalla did not start" >&2
    exit 1
fi
export DISPLAY="$pantalla"
if [[ -n "${VISTA:-}" ]]; then
    LC_ALL=C xmessage -geometry "${VISTA}+100+100" -title anfitrion vista &
    anfitrion=$!
    id=
    for _ in $(seq 50); do
        id=$(xwininfo -name anfitrion 2>/dev/null | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p' || true)
        [[ -n "$id" ]] && break
        sleep 0.1
    done
    argumentos=()
    for a in "$@"; do
        a=${a//%VENTANA_HEX%/$id}
        argumentos+=("${a//%VENTANA%/$((id))}")
    done
    set -- "${argumentos[@]}"
fi
cpu_x() { awk '{print $14 + $15}' "/proc/$xvfb/stat"; }
if [[ -n "${CALENTAR:-}" ]]; then
    # Steady state: the program runs CALENTAR seconds first, then only the next $segundos are counted
    # (its own CPU from /proc, in clock ticks), so its start-up is left out. Peak memory is its peak so far.
    "$@" >/dev/null 2>&1 &
    programa=$!
    sleep "$CALENTAR"
    cpu_p() { awk '{print $14, $15}' "/proc/$programa/stat"; }
    antes=$(cpu_x) t_antes=$(date +%s.%N)
    read -r u_antes s_antes <<<"$(cpu_p)"
    sleep "$segundos"
    despues=$(cpu_x) t_despues=$(date +%s.%N)
    read -r u_despues s_despues <<<"$(cpu_p)"
    memoria=$(awk '/VmHWM/ {print $2}' "/proc/$programa/status")
    kill -TERM "$programa" 2>/dev/null || true
    wait "$programa" 2>/dev/null || true
    hz=$(getconf CLK_TCK)
    usuario=$(awk -v a="$u_antes" -v d="$u_despues" -v hz="$hz" 'BEGIN {print (d - a) / hz}')
    sistema=$(awk -v a="$s_antes" -v d="$s_despues" -v hz="$hz" 'BEGIN {print (d - a) / hz}')
    transcurrido=$(awk -v a="$t_antes" -v d="$t_despues" 'BEGIN {print d - a}')
else
    antes=$(cpu_x)
    # timeout ends the program after the given time (exit status 124), which is the expected way out.
    resultado=$(/usr/bin/time -f '%U %S %e %M' timeout -s TERM "$segundos" "$@" 2>&1 >/dev/null | tail -n 1) || true
    despues=$(cpu_x)
    read -r usuario sistema transcurrido memoria <<<"$resultado"
fi
awk -v u="$usuario" -v s="$sistema" -v e="$transcurrido" -v m="$memoria" -v x="$((despues - antes))" \
    -v hz="$(getconf CLK_TCK)" -v corta="${SALIDA:-}" '
BEGIN {
    p = 100 * (u + s) / e; xs = 100 * x / hz / e
    if (corta == "corta") { printf "%.2f %.2f %.2f %.1f\n", p, xs, p + xs, m / 1024; exit }
    printf "program:  %.2f s user + %.2f s system in %.1f s = %.1f %% of one core, peak %.1f MB\n", u, s, e, p, m / 1024
    printf "X server: %.2f s = %.1f %% of one core\n", x / hz, xs
    printf "together: %.1f %% of one core\n", p + xs
}'

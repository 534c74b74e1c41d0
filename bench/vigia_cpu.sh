#!/usr/bin/env bash
# What the watcher of Wayland sessions (abisora-vigia) costs while it waits: its CPU time (utime +
# stime from /proc), the times its threads were switched in and out (voluntary and involuntary context
# switches of every thread, from /proc: each wake-up costs at least one) over a stretch of idle time, on
# a headless kwin_wayland (--virtual). A peer measured in the same run: a process that does nothing but
# sleep (sleep), the floor of any measurement.
#
#   bench/vigia_cpu.sh [seconds]     (default 600: ten idle minutes)
#
# The watcher's wait is set longer than the stretch, so that the show never starts during it.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-600}
vigia="$raiz/build/bin/abisora-vigia"
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -m 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp" XDG_CONFIG_HOME="$tmp/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
eval "$(dbus-launch --sh-syntax 2>/dev/null || true)"
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
    dbus-daemon --session --fork --print-address=3 3>"$tmp/bus"
    export DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/bus")
fi
cp "$(command -v kwin_wayland)" "$tmp/kwin_wayland" # the packaged one carries a file capability
"$tmp/kwin_wayland" --virtual --socket vigia-bench --width 1024 --height 768 >"$tmp/kwin.log" 2>&1 &
for _ in $(seq 100); do [[ -S "$XDG_RUNTIME_DIR/vigia-bench" ]] && break; sleep 0.1; done
export WAYLAND_DISPLAY=vigia-bench
"$vigia" -espera-segundos $((segundos + 600)) &
pid=$!
sleep infinity &
par=$!
sleep 3 # start-up left out

tiempo() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cambios() { cat /proc/"$1"/task/*/status | awk '/^(non)?voluntary_ctxt_switches:/ {n += $2} END {print n}'; }
hz=$(getconf CLK_TCK)
antes=$(tiempo $pid)
antesPar=$(tiempo $par)
cambiosAntes=$(cambios $pid)
cambiosAntesPar=$(cambios $par)
sleep "$segundos"
despues=$(tiempo $pid)
despuesPar=$(tiempo $par)
cambiosDespues=$(cambios $pid)
cambiosDespuesPar=$(cambios $par)
echo "abisora-vigia: $(((despues - antes) * 1000 / hz)) ms CPU, $((cambiosDespues - cambiosAntes)) context switches in $segundos s"
echo "sleep (peer):  $(((despuesPar - antesPar) * 1000 / hz)) ms CPU, $((cambiosDespuesPar - cambiosAntesPar)) context switches in $segundos s"

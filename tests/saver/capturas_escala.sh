#!/usr/bin/env bash
# Screenshots of the show on scaled desktops, as a session at 150 % and 200 % sets them up: a screen of
# 1536 x 1152 and 2048 x 1536 pixels with QT_SCALE_FACTOR 1.5 and 2 (the layout of 1024 x 768, drawn at
# the screen's own pixels), each on a private Xvfb, taken once the text has risen into sight.
#
#   tests/saver/capturas_escala.sh [folder for the pictures, default docs] [Abisora.scr]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
destino=${1:-$raiz/docs}
programa=${2:-$raiz/build/bin/Abisora.scr}
demo="$raiz/build/bench-demo"
"$raiz/bench/carpeta_demo.sh" "$demo" 10 >/dev/null
export XDG_CONFIG_HOME="$demo-config/usuario" XDG_CONFIG_DIRS="$demo-config/maquina"
export XDG_RUNTIME_DIR="$demo-config/runtime" SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
for caso in "150 1.5 1536x1152" "200 2 2048x1536"; do
    read -r nombre factor tamano <<<"$caso"
    numero=$((RANDOM % 400 + 500))
    while [[ -e "/tmp/.X$numero-lock" || -e "/tmp/.X11-unix/X$numero" ]]; do
        numero=$((RANDOM % 400 + 500))
    done
    Xvfb ":$numero" -screen 0 "${tamano}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    for _ in $(seq 50); do
        [[ -S "/tmp/.X11-unix/X$numero" ]] && break
        sleep 0.1
    done
    DISPLAY=":$numero" QT_SCALE_FACTOR=$factor timeout -s TERM 9 "$programa" /s &
    show=$!
    sleep 6
    DISPLAY=":$numero" import -window root "$destino/show-$nombre.png"
    wait "$show" || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    echo "$destino/show-$nombre.png"
done

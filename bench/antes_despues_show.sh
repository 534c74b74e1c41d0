#!/usr/bin/env bash
# Two builds of the screen saver beside fontglide in one run, turn by turn so that the shared
# machine's load falls on all three alike: the preview in a 152 x 112 window and the show at
# 1920 x 1080, VelocMov 10. Each line is "what program% xserver% total% peakMB" (bench/cpu_show.sh);
# compare the medians of the rounds.
#
#   bench/antes_despues_show.sh <Abisora.scr before> <Abisora.scr after> [seconds] [rounds]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
antes=$1 despues=$2 segundos=${3:-15} vueltas=${4:-3}
demo="$raiz/build/bench-demo"
fontglide=/usr/libexec/xscreensaver/fontglide
"$raiz/bench/carpeta_demo.sh" "$demo" 10 >/dev/null
medir() { SALIDA=corta DEMO="$demo" "$raiz/bench/cpu_show.sh" "$segundos" "$@"; }
for _ in $(seq "$vueltas"); do
    echo "preview before   $(TAMANO=1024x768 VISTA=152x112 medir "$antes" /p %VENTANA%)"
    echo "preview after    $(TAMANO=1024x768 VISTA=152x112 medir "$despues" /p %VENTANA%)"
    echo "preview fontglide $(TAMANO=1024x768 VISTA=152x112 medir "$fontglide" -window-id %VENTANA_HEX%)"
    echo "1920x1080 before $(TAMANO=1920x1080 medir "$antes" /s)"
    echo "1920x1080 after  $(TAMANO=1920x1080 medir "$despues" /s)"
    echo "1920x1080 fontglide $(TAMANO=1920x1080 medir "$fontglide" -root)"
done

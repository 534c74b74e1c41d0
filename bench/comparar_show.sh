#!/usr/bin/env bash
# The show beside xscreensaver's fontglide and phosphor, in one run: CPU of the program and of the X
# server (percent of one core) and the program's peak memory, each the median of three runs of the
# given seconds on a private Xvfb (bench/cpu_show.sh), at 1920 x 1080 and 1024 x 768, at VelocMov 1,
# and in a 152 x 112 preview window. The peers are found under /usr/libexec/xscreensaver (Debian's
# xscreensaver-data and xscreensaver-data-extra). The rows "floor" are build/bin/bench_piso: a window
# that wakes 100 times a second and sends one one-pixel fill, the least any animation of 100 frames a
# second costs on this machine (the show moves its text 100 times a second at VelocMov 10). The rows
# "minimal Qt" are build/bin/bench_minimo: one label in a 152 x 112 window, and the same after playing
# a sound through the sound group, the least memory the toolkit and the sound library take.
#
#   bench/comparar_show.sh [seconds]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
segundos=${1:-30}
demo="$raiz/build/bench-demo"
hacks=/usr/libexec/xscreensaver
scr="$raiz/build/bin/Abisora.scr"
piso="$raiz/build/bin/bench_piso"
minimo="$raiz/build/bin/bench_minimo"

mediana() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# medir <name> <VelocMov> <environment...> -- <program and arguments>: prints one table row.
medir() {
    local nombre=$1 velocidad=$2
    shift 2
    local variables=()
    while [[ $1 != -- ]]; do variables+=("$1"); shift; done
    shift
    "$raiz/bench/carpeta_demo.sh" "$demo" "$velocidad" >/dev/null
    local filas=()
    for _ in 1 2 3; do
        filas+=("$(env "${variables[@]}" SALIDA=corta DEMO="$demo" "$raiz/bench/cpu_show.sh" "$segundos" "$@")")
    done
    local programa servidor total memoria
    programa=$(printf '%s\n' "${filas[@]}" | awk '{print $1}' | mediana)
    servidor=$(printf '%s\n' "${filas[@]}" | awk '{print $2}' | mediana)
    total=$(printf '%s\n' "${filas[@]}" | awk '{print $3}' | mediana)
    memoria=$(printf '%s\n' "${filas[@]}" | awk '{print $4}' | mediana)
    printf '%-34s %8s %8s %8s %8s\n' "$nombre" "$programa" "$servidor" "$total" "$memoria"
}

printf '%-34s %8s %8s %8s %8s\n' "what ($segundos s, median of 3)" "program" "X" "total" "peak MB"
medir "Abisora.scr 1920x1080 VelocMov 10" 10 TAMANO=1920x1080 -- "$scr" /s
medir "fontglide 1920x1080" 10 TAMANO=1920x1080 -- "$hacks/fontglide" -root
medir "phosphor 1920x1080" 10 TAMANO=1920x1080 -- "$hacks/phosphor" -root
medir "floor 1920x1080" 10 TAMANO=1920x1080 -- "$piso" $((segundos + 5)) 1920x1080
medir "Abisora.scr 1024x768 VelocMov 10" 10 TAMANO=1024x768 -- "$scr" /s
medir "fontglide 1024x768" 10 TAMANO=1024x768 -- "$hacks/fontglide" -root
medir "phosphor 1024x768" 10 TAMANO=1024x768 -- "$hacks/phosphor" -root
medir "Abisora.scr 1920x1080 VelocMov 1" 1 TAMANO=1920x1080 -- "$scr" /s
medir "Abisora.scr preview 152x112" 10 TAMANO=1024x768 VISTA=152x112 -- "$scr" /p %VENTANA%
medir "fontglide preview 152x112" 10 TAMANO=1024x768 VISTA=152x112 -- "$hacks/fontglide" -window-id %VENTANA_HEX%
medir "floor preview 152x112" 10 TAMANO=1024x768 VISTA=152x112 -- "$piso" $((segundos + 5)) 152x112 %VENTANA%
medir "minimal Qt 152x112" 10 TAMANO=1024x768 -- "$minimo" $((segundos + 5))
medir "minimal Qt 152x112 after a sound" 10 TAMANO=1024x768 -- "$minimo" $((segundos + 5)) sonido

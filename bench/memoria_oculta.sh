#!/usr/bin/env bash
# Peak memory of the downloader's hidden run beside the least Qt Widgets program, in one go:
#
#   - bench_minimo 0: a QApplication with one label, shown, then the program ends (offscreen, and on
#     the X display in $DISPLAY when there is one);
#   - Halvex.exe /s /x: the hidden start-up alone, which ends without a run;
#   - Halvex.exe /s /n: a hidden run of new tesvos from an empty files folder, on the sample site
#     served on 127.0.0.1.
#
# Given a second Halvex.exe (an older build, say), it is measured the same way in the same rounds.
# Each figure is the median over the rounds of the peak memory (maximum resident set, /usr/bin/time)
# and of the CPU time (user + system).
#
#   bench/memoria_oculta.sh [rounds] [other Halvex.exe]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
rondas=${1:-7}
otro=${2:-}
bin="$raiz/build/bin"
trabajo=$(mktemp -d)
servidor=""
trap '[ -n "$servidor" ] && kill "$servidor" 2>/dev/null; rm -rf "$trabajo"' EXIT

"$bin/servidor_sitio" "$raiz/sample/site" >"$trabajo/url" 2>/dev/null &
servidor=$!
for _ in $(seq 100); do [ -s "$trabajo/url" ] && break; sleep 0.05; done
url=$(head -n 1 "$trabajo/url")

# Runs a command under /usr/bin/time; appends "peak-kB cpu-s" to the file $1.
medir() {
    local registro=$1
    shift
    /usr/bin/time -f '%M %U %S' -o "$trabajo/tiempo" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$trabajo/tiempo" >>"$registro"
}

mediana() { # column $2 of file $1
    sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

# Halvex.exe $1 (a program file) with the command line $3, in a files folder and settings of its own.
halvex() {
    local programa=$1 registro=$2 linea=$3 d
    d=$(mktemp -d "$trabajo/h.XXXXXX")
    mkdir -p "$d/cfg/KVT" "$d/maq" "$d/run"
    chmod 700 "$d/run"
    cp "$programa" "$d/Halvex.exe"
    printf '[General]\nSitioWeb=%s\n' "$url" >"$d/cfg/KVT/Abisora - Screen Saver.conf"
    # shellcheck disable=SC2086
    medir "$registro" env -u DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$d/cfg" XDG_CONFIG_DIRS="$d/maq" \
        XDG_RUNTIME_DIR="$d/run" "$d/Halvex.exe" $linea
}

casos=("minimo-offscreen")
[ -n "${DISPLAY:-}" ] && casos+=("minimo-x11")
casos+=("halvex-inicio" "halvex-corrida")
[ -n "$otro" ] && casos+=("otro-inicio" "otro-corrida")
for caso in "${casos[@]}"; do : >"$trabajo/$caso"; done

for ((r = 1; r <= rondas; r++)); do
    for caso in "${casos[@]}"; do
        case $caso in
            minimo-offscreen) medir "$trabajo/$caso" env QT_QPA_PLATFORM=offscreen "$bin/bench_minimo" 0 ;;
            minimo-x11) medir "$trabajo/$caso" env QT_QPA_PLATFORM=xcb "$bin/bench_minimo" 0 ;;
            halvex-inicio) halvex "$bin/Halvex.exe" "$trabajo/$caso" "/s /x" ;;
            halvex-corrida) halvex "$bin/Halvex.exe" "$trabajo/$caso" "/s /n" ;;
            otro-inicio) halvex "$otro" "$trabajo/$caso" "/s /x" ;;
            otro-corrida) halvex "$otro" "$trabajo/$caso" "/s /n" ;;
        esac
    done
done

base=$(mediana "$trabajo/minimo-offscreen" 1)
printf '%-18s %10s %8s %22s\n' "program" "peak MB" "CPU s" "peak - minimal (MB)"
for caso in "${casos[@]}"; do
    pico=$(mediana "$trabajo/$caso" 1)
    cpu=$(mediana "$trabajo/$caso" 2)
    awk -v n="$caso" -v p="$pico" -v c="$cpu" -v b="$base" \
        'BEGIN { printf "%-18s %10.1f %8.3f %+22.1f\n", n, p / 1024, c, (p - b) / 1024 }'
done
echo "(median of $rondas rounds; minimal: bench_minimo, offscreen)"

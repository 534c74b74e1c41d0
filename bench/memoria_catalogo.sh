#!/usr/bin/env bash
# Peak memory of the three programs that read the catalogue, with a damaged catalogue of 100,000
# sections (about 13 MB) in the files folder, beside the same program with no catalogue at all (its
# own floor): the show ("/s", 6 s), the options dialog ("/c", 6 s) and a hidden downloader run
# ("/s /n" against a port that refuses, so that the catalogue reads and writes are the run's work).
# Peak memory is the maximum resident set from /usr/bin/time; each figure is the median of the rounds.
#
#   bench/memoria_catalogo.sh [folder of the programs, build/bin unless given] [rounds]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$raiz/build/bin}
rondas=${2:-3}
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT

# The damaged catalogue: the keys of a real one, then 100,000 tesvo sections.
python3 - "$trabajo/Abisora.ini" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"[Principal]\r\nInicioDL=01/06/2024\r\nCant_de_Tesvos_Cacheados=999\r\n"
            b"Ultimo_Tesvo_Cacheado=999\r\nUltimo_DL_Exitoso=01/06/2024\r\n")
    for n in range(1, 100001):
        nro = b"%03d" % n
        f.write(b"[Tesvo_" + nro + b"]\r\nNombre=Tesvo " + nro + b"\r\nTesvoNro=" + nro +
                b"\r\nArchivoHTML=\\htmtesvo/indetes1-10\\tesvo" + nro + b".htm\r\nArchivoPIC=/foto" +
                nro + b".jpg\r\nFaltanArchivos=F\r\n")
PY
tamano=$(stat -c %s "$trabajo/Abisora.ini")

# A port that refuses: free it again right away.
puerto=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# One run of `programa` with its switches in a files folder of its own, with or without the damaged
# catalogue; prints the peak in kB.
correr() {
    local programa=$1 con=$2 segundos=$3
    shift 3
    local d="$trabajo/corrida"
    rm -rf "$d"
    mkdir -p "$d/cfg/KVT" "$d/maq" "$d/run"
    chmod 700 "$d/run"
    cp "$bin/$programa" "$d/"
    [ "$con" = si ] && cp "$trabajo/Abisora.ini" "$d/"
    printf '[General]\nSitioWeb=http://127.0.0.1:%s\n' "$puerto" >"$d/cfg/KVT/Abisora - Screen Saver.conf"
    /usr/bin/time -f '%M' -o "$trabajo/pico" env HOME="$d" XDG_CONFIG_HOME="$d/cfg" XDG_CONFIG_DIRS="$d/maq" \
        XDG_RUNTIME_DIR="$d/run" QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy \
        timeout -s INT "$segundos" "$d/$programa" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$trabajo/pico"
}

mediana() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

caso() {
    local nombre=$1 programa=$2 segundos=$3 r piso pico
    shift 3
    piso=$(for ((r = 1; r <= rondas; r++)); do correr "$programa" no "$segundos" "$@"; done | mediana)
    pico=$(for ((r = 1; r <= rondas; r++)); do correr "$programa" si "$segundos" "$@"; done | mediana)
    awk -v n="$nombre" -v p="$piso" -v c="$pico" -v t="$tamano" 'BEGIN {
        printf "| %s | %.1f MB | %.1f MB | %.1f MB | %.2f x |\n", n, p / 1024, c / 1024, (c - p) / 1024,
            (c - p) * 1024 / t
    }'
}

echo "Catalogue of $(awk -v t="$tamano" 'BEGIN { printf "%.1f", t / 1048576 }') MB; median of $rondas rounds."
echo
echo "| program | floor (no catalogue) | with the catalogue | above the floor | over the file's size |"
echo "|---|---|---|---|---|"
caso 'show, "/s"' Abisora.scr 6 /s
caso 'options dialog, "/c"' Abisora.scr 6 /c
caso 'downloader, "/s /n"' Halvex.exe 60 /s /n

#!/usr/bin/env bash
# Times a full download run of Halvex.exe ("/s /a") against a site served on 127.0.0.1, then curl and
# wget fetching exactly the files that the run stored, each over reused connections, and wget
# --recursive from the site's index page.
#
#   bench/descarga_sitio.sh [site folder] [rounds]
#
# The site folder defaults to sample/site. With "generado:N" a site of N tesvos (one page, a photo of
# 20 KB and a background of 8 KB each) is made under build/bench-sitio first.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
sitio=${1:-$raiz/sample/site}
rondas=${2:-3}
bin="$raiz/build/bin"
trabajo=$(mktemp -d)
trap 'kill "${servidor:-}" 2>/dev/null || true; rm -rf "$trabajo"' EXIT

if [[ "$sitio" == generado:* ]]; then
    n=${sitio#generado:}
    sitio="$raiz/build/bench-sitio"
    rm -rf "$sitio"
    for ((i = 1; i <= n; i++)); do
        g=$(((i - 1) / 10))
        carpeta="$sitio/htmtesvo/indetes$((g * 10 + 1))-$(((g + 1) * 10))"
        mkdir -p "$carpeta" "$sitio/fototesv"
        printf '<html><body BACKGROUND="fondo%d.jpg"><img src="../../fototesv/foto%d.jpg">\r\n<h5>Tesvo %d</h5>\r\n<p>Texto del tesvo %d.</p><p>Fulvo Quenardi</p></body></html>\r\n' \
            "$i" "$i" "$i" "$i" >"$carpeta/tesvo$(printf %03d "$i").htm"
        head -c 20480 /dev/urandom >"$sitio/fototesv/foto$i.jpg"
        head -c 8192 /dev/urandom >"$carpeta/fondo$i.jpg"
    done
fi

"$bin/servidor_sitio" "$sitio" >"$trabajo/url" 2>"$trabajo/servidor.log" &
servidor=$!
for _ in $(seq 50); do [ -s "$trabajo/url" ] && break; sleep 0.1; done
url=$(head -n 1 "$trabajo/url")

segundos() { date +%s.%N; }
tasa() { awk -v f="$1" -v a="$2" -v b="$3" 'BEGIN { t = b - a; printf "%d files in %.3f s: %.1f files/s", f, t, f / t }'; }

for ((r = 1; r <= rondas; r++)); do
    # Halvex.exe: its own folder is the files folder; settings folders of its own.
    d="$trabajo/halvex$r"
    mkdir -p "$d/cfg/KVT" "$d/maq" "$d/run"
    chmod 700 "$d/run"
    cp "$bin/Halvex.exe" "$d/"
    printf '[General]\nSitioWeb=%s\n' "$url" >"$d/cfg/KVT/Abisora - Screen Saver.conf"
    t0=$(segundos)
    XDG_CONFIG_HOME="$d/cfg" XDG_CONFIG_DIRS="$d/maq" XDG_RUNTIME_DIR="$d/run" QT_QPA_PLATFORM=offscreen \
        "$d/Halvex.exe" /s /a
    t1=$(segundos)
    (cd "$d" && find htmtesvo fototesv -type f 2>/dev/null | sort) >"$trabajo/archivos"
    archivos=$(wc -l <"$trabajo/archivos")
    echo "Halvex.exe /s /a : $(tasa "$archivos" "$t0" "$t1")"

    # curl: one process, the same files, one connection reused.
    c="$trabajo/curl$r"
    mkdir -p "$c"
    while read -r f; do printf 'url = "%s/%s"\noutput = "%s/%s"\n' "$url" "$f" "$c" "$f"; done \
        <"$trabajo/archivos" >"$trabajo/curl.cfg"
    t0=$(segundos)
    curl -s --create-dirs -K "$trabajo/curl.cfg"
    t1=$(segundos)
    echo "curl (same files): $(tasa "$archivos" "$t0" "$t1")"

    # wget: the same list, keep-alive.
    w="$trabajo/wget$r"
    sed "s|^|$url/|" "$trabajo/archivos" >"$trabajo/lista"
    t0=$(segundos)
    wget -q -x -nH -P "$w" -i "$trabajo/lista"
    t1=$(segundos)
    echo "wget (same files): $(tasa "$archivos" "$t0" "$t1")"

    # wget --recursive from the site's index page, when it has one.
    if [ -f "$sitio/index.htm" ]; then
        w="$trabajo/wgetr$r"
        t0=$(segundos)
        wget -q -r -l inf -p -nH -P "$w" "$url/index.htm" || true
        t1=$(segundos)
        echo "wget --recursive : $(tasa "$(find "$w" -type f | wc -l)" "$t0" "$t1")"
    fi
done

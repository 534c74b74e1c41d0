#!/usr/bin/env bash
# Measures Halvex.exe against wget and curl in one go, on sites served on 127.0.0.1. The sets:
#
#   muestra   the sample site, "/s /n" and "/s /a" from an empty files folder;
#   generado  a generated site of N tesvos (999 unless given), "/s /n" from an empty files folder;
#   lento     the sample site over a link that holds every response 50 ms, "/s /n" and "/s /a", beside
#             wget fetching the files the run stored and beside wget asking for every address the
#             run asked for (found or not);
#   muerto    "/s /a" against a name that does not resolve and against a port that refuses (no peer:
#             the wall time is the figure).
#
# After each Halvex.exe run, wget (one process, keep-alive) and curl (one process, one config) fetch
# exactly the files that the run stored. Each figure is the median of the rounds: wall time, CPU time
# (user + system) and peak memory (maximum resident set), from /usr/bin/time; the ratio is Halvex.exe's
# wall time over wget's.
#
#   bench/descarga_sitio.sh [rounds] [tesvos of the generated site] [sets, "muestra generado" unless given]
#
# BIN names another folder of the programs (build/bin unless given), to measure an older build.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
rondas=${1:-3}
generados=${2:-999}
conjuntos=${3:-muestra generado}
bin="${BIN:-$raiz/build/bin}"
trabajo=$(mktemp -d)
servidores=()
trap 'for s in "${servidores[@]}"; do kill "$s" 2>/dev/null || true; done; rm -rf "$trabajo"' EXIT

# A site of N tesvos: one page, a photo of 20 KB and a background of 8 KB each.
generar() {
    local sitio=$1 n=$2 i g carpeta
    rm -rf "$sitio"
    mkdir -p "$sitio/fototesv"
    for ((i = 1; i <= n; i++)); do
        g=$(((i - 1) / 10))
        carpeta="$sitio/htmtesvo/indetes$((g * 10 + 1))-$(((g + 1) * 10))"
        mkdir -p "$carpeta"
        printf '<html><body BACKGROUND="fondo%d.jpg"><img src="../../fototesv/foto%d.jpg">\r\n<h5>Tesvo %d</h5>\r\n<p>Texto del tesvo %d.</p><p>Fulvo Quenardi</p></body></html>\r\n' \
            "$i" "$i" "$i" "$i" >"$carpeta/tesvo$(printf %03d "$i").htm"
        head -c 20480 /dev/urandom >"$sitio/fototesv/foto$i.jpg"
        head -c 8192 /dev/urandom >"$carpeta/fondo$i.jpg"
    done
}

# Serves a folder, each response held $3 ms (none unless given); its address is left in $url.
servir() {
    local sitio=$1 salida=$2 retardo=${3:-0}
    "$bin/servidor_sitio" "$sitio" 0 "$retardo" >"$salida" 2>/dev/null &
    servidores+=($!)
    for _ in $(seq 100); do [ -s "$salida" ] && break; sleep 0.05; done
    url=$(head -n 1 "$salida")
}

# Runs a command under /usr/bin/time; appends "wall cpu peak-kB" to the file $1.
medir() {
    local registro=$1
    shift
    /usr/bin/time -f '%e %U %S %M' -o "$trabajo/tiempo" "$@" >/dev/null 2>&1 || true
    # The last line: a run that ends with a non-zero status has a line about it first.
    tail -n 1 "$trabajo/tiempo" | awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' >>"$registro"
}

mediana() { # column $2 of file $1
    sort -g -k"$2","$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

# Halvex.exe alone with its own files folder and settings folders: "$d" is left for the caller.
halvex() {
    local registro=$1 url=$2 linea=$3
    mkdir -p "$d/cfg/KVT" "$d/maq" "$d/run"
    chmod 700 "$d/run"
    cp "$bin/Halvex.exe" "$d/"
    printf '[General]\nSitioWeb=%s\n' "$url" >"$d/cfg/KVT/Abisora - Screen Saver.conf"
    # shellcheck disable=SC2086
    medir "$registro" env XDG_CONFIG_HOME="$d/cfg" XDG_CONFIG_DIRS="$d/maq" XDG_RUNTIME_DIR="$d/run" \
        QT_QPA_PLATFORM=offscreen "$d/Halvex.exe" $linea
}

# A run against a site that cannot be reached: its wall time, CPU time and peak memory.
caso_muerto() {
    local nombre=$1 url=$2 linea=$3 r reg="$trabajo/$1.muerto"
    : >"$reg"
    for ((r = 1; r <= rondas; r++)); do
        d="$trabajo/muerto$r"
        halvex "$reg" "$url" "$linea"
        rm -rf "$d"
    done
    awk -v n="$nombre" -v l="$linea" -v t="$(mediana "$reg" 1)" -v c="$(mediana "$reg" 2)" \
        -v m="$(mediana "$reg" 3)" 'BEGIN {
        printf "| %s \"%s\" | 0 | %.2f s, %.2f s CPU, %.1f MB | | | |\n", n, l, t, c, m / 1024
    }'
}

# Over a link that holds every response $2 ms: Halvex.exe, then wget (one process, keep-alive) asking
# for every address the run asked for, found or not, in the same order; each against a server of its
# own on the same site.
caso_pedidos() {
    local nombre=$1 retardo=$2 linea=$3 r s
    local regH="$trabajo/$nombre.halvex" regW="$trabajo/$nombre.wget"
    : >"$regH"
    : >"$regW"
    for ((r = 1; r <= rondas; r++)); do
        SERVIDOR_SITIO_PEDIDOS="$trabajo/pedidos" "$bin/servidor_sitio" "$raiz/sample/site" 0 "$retardo" \
            >"$trabajo/url-pedidos" 2>/dev/null &
        s=$!
        for _ in $(seq 100); do [ -s "$trabajo/url-pedidos" ] && break; sleep 0.05; done
        url=$(head -n 1 "$trabajo/url-pedidos")
        d="$trabajo/$nombre-halvex$r"
        halvex "$regH" "$url" "$linea"
        kill "$s"
        wait "$s" 2>/dev/null || true
        rm -rf "$d"
        "$bin/servidor_sitio" "$raiz/sample/site" 0 "$retardo" >"$trabajo/url-pedidos" 2>/dev/null &
        s=$!
        servidores+=("$s")
        for _ in $(seq 100); do [ -s "$trabajo/url-pedidos" ] && break; sleep 0.05; done
        url=$(head -n 1 "$trabajo/url-pedidos")
        sed "s|^|$url|" "$trabajo/pedidos" >"$trabajo/lista"
        medir "$regW" wget -q -x -nH -P "$trabajo/w" -i "$trabajo/lista"
        kill "$s"
        rm -rf "$trabajo/w"
    done
    local pedidos hT wT
    pedidos=$(wc -l <"$trabajo/pedidos")
    hT=$(mediana "$regH" 1) wT=$(mediana "$regW" 1)
    awk -v n="$nombre" -v l="$linea" -v p="$pedidos" -v hT="$hT" -v wT="$wT" 'BEGIN {
        printf "| %s \"%s\" | %d addresses | %.2f s | %.2f s | %.2f |\n", n, l, p, hT, wT, (wT > 0 ? hT / wT : 0)
    }'
}

caso() {
    local nombre=$1 url=$2 linea=$3 r c w
    local regH="$trabajo/$nombre.halvex" regW="$trabajo/$nombre.wget" regC="$trabajo/$nombre.curl"
    : >"$regH"
    : >"$regW"
    : >"$regC"
    for ((r = 1; r <= rondas; r++)); do
        # Halvex.exe: its own folder is the files folder; settings folders of its own.
        d="$trabajo/$nombre-halvex$r"
        halvex "$regH" "$url" "$linea"
        (cd "$d" && find htmtesvo fototesv -type f 2>/dev/null | sort) >"$trabajo/archivos"

        w="$trabajo/$nombre-wget$r"
        sed "s|^|$url/|" "$trabajo/archivos" >"$trabajo/lista"
        medir "$regW" wget -q -x -nH -P "$w" -i "$trabajo/lista"

        c="$trabajo/$nombre-curl$r"
        while read -r f; do printf 'url = "%s/%s"\noutput = "%s/%s"\n' "$url" "$f" "$c" "$f"; done \
            <"$trabajo/archivos" >"$trabajo/curl.cfg"
        medir "$regC" curl -s --create-dirs -K "$trabajo/curl.cfg"
        rm -rf "$d" "$w" "$c"
    done
    local archivos
    archivos=$(wc -l <"$trabajo/archivos")
    local hT hC hM wT wC wM cT cC cM
    hT=$(mediana "$regH" 1) hC=$(mediana "$regH" 2) hM=$(mediana "$regH" 3)
    wT=$(mediana "$regW" 1) wC=$(mediana "$regW" 2) wM=$(mediana "$regW" 3)
    cT=$(mediana "$regC" 1) cC=$(mediana "$regC" 2) cM=$(mediana "$regC" 3)
    awk -v n="$nombre" -v l="$linea" -v a="$archivos" -v hT="$hT" -v hC="$hC" -v hM="$hM" \
        -v wT="$wT" -v wC="$wC" -v wM="$wM" -v cT="$cT" -v cC="$cC" -v cM="$cM" 'BEGIN {
        printf "| %s \"%s\" | %d | %.2f s, %.2f s CPU, %.1f MB | %.2f s, %.2f s CPU, %.1f MB | %.2f s, %.2f s CPU, %.1f MB | %.2f |\n",
            n, l, a, hT, hC, hM / 1024, wT, wC, wM / 1024, cT, cC, cM / 1024, (wT > 0 ? hT / wT : 0)
    }'
}

echo "Median of $rondas rounds, $(nproc) cores; wall time, CPU (user + system), peak memory."
echo
echo "| site, run | files | Halvex.exe | wget, same files | curl, same files | Halvex / wget |"
echo "|---|---|---|---|---|---|"
for conjunto in $conjuntos; do
    case $conjunto in
    muestra)
        servir "$raiz/sample/site" "$trabajo/url-muestra"
        caso "sample" "$url" "/s /n"
        caso "sample" "$url" "/s /a"
        ;;
    generado)
        generar "$trabajo/generado" "$generados"
        servir "$trabajo/generado" "$trabajo/url-generado"
        caso "generated $generados" "$url" "/s /n"
        ;;
    lento)
        servir "$raiz/sample/site" "$trabajo/url-lento" 50
        caso "sample, 50 ms a response" "$url" "/s /n"
        caso "sample, 50 ms a response" "$url" "/s /a"
        echo
        echo "| site, run | asked for | Halvex.exe | wget, the same addresses | Halvex / wget |"
        echo "|---|---|---|---|---|"
        caso_pedidos "sample, 50 ms a response" 50 "/s /n"
        caso_pedidos "sample, 50 ms a response" 50 "/s /a"
        ;;
    muerto)
        caso_muerto "name that does not resolve" "http://sitio.invalid" "/s /a"
        # A port that refuses: one a server had a moment ago.
        servir "$raiz/sample/site" "$trabajo/url-cerrado"
        kill "${servidores[-1]}"
        wait "${servidores[-1]}" 2>/dev/null || true
        caso_muerto "port that refuses" "$url" "/s /a"
        ;;
    esac
done

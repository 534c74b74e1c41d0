#!/usr/bin/env bash
# Halvex.exe "/s /a" beside wget against nginx, over plain HTTP/1.1, HTTPS with HTTP/1.1 and HTTPS
# with HTTP/2, on the sample site (or a generated one). In each round Halvex.exe runs from an empty files
# folder; then wget, one process with keep-alive, asks for exactly the addresses the run asked for (read
# from nginx's log), found or not, in the same order, from an empty folder. HTTPS uses the test
# authority of tests/downloader/certificados, given to both programs. Figures: the median wall time of
# the rounds and the ratio Halvex.exe / wget, both measured in the same round.
#
#   bench/descarga_nginx.sh [rounds] [tesvos of a generated site; 0: the sample site]
#
# BIN names another folder of the programs (build/bin unless given).
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
rondas=${1:-5}
generados=${2:-0}
bin="${BIN:-$raiz/build/bin}"
certificados="$raiz/tests/downloader/certificados"
trabajo=$(mktemp -d)
nginx_pid=
trap '[ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; rm -rf "$trabajo"' EXIT

sitio="$raiz/sample/site"
if [ "$generados" -gt 0 ]; then
    sitio="$trabajo/generado"
    for ((i = 1; i <= generados; i++)); do
        g=$(((i - 1) / 10))
        carpeta="$sitio/htmtesvo/indetes$((g * 10 + 1))-$(((g + 1) * 10))"
        mkdir -p "$carpeta" "$sitio/fototesv"
        printf '<html><body BACKGROUND="fondo%d.jpg"><img src="../../fototesv/foto%d.jpg">\r\n<h5>Tesvo %d</h5>\r\n<p>Texto del tesvo %d.</p><p>Fulvo Quenardi</p></body></html>\r\n' \
            "$i" "$i" "$i" "$i" >"$carpeta/tesvo$(printf %03d "$i").htm"
        head -c 20480 /dev/urandom >"$sitio/fototesv/foto$i.jpg"
        head -c 8192 /dev/urandom >"$carpeta/fondo$i.jpg"
    done
fi

puerto() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
p_http=$(puerto) p_https=$(puerto) p_h2=$(puerto)
usuario=""
[ "$(id -u)" -eq 0 ] && usuario="user root;"
mkdir -p "$trabajo/nginx"
cat >"$trabajo/nginx/nginx.conf" <<EOF
$usuario worker_processes 1; pid $trabajo/nginx/nginx.pid; daemon off;
events { worker_connections 256; }
http {
  access_log $trabajo/nginx/acceso.log combined;
  client_body_temp_path $trabajo/nginx/c; proxy_temp_path $trabajo/nginx/p; fastcgi_temp_path $trabajo/nginx/f;
  uwsgi_temp_path $trabajo/nginx/u; scgi_temp_path $trabajo/nginx/s;
  types { text/html htm; image/jpeg jpg; image/gif gif; }
  gzip on; gzip_types text/html;
  ssl_certificate $certificados/sitio.pem; ssl_certificate_key $certificados/sitio.key;
  server { listen 127.0.0.1:$p_http; root $sitio; }
  server { listen 127.0.0.1:$p_https ssl; root $sitio; }
  server { listen 127.0.0.1:$p_h2 ssl http2; root $sitio; }
}
EOF
/usr/sbin/nginx -p "$trabajo/nginx" -e "$trabajo/nginx/error.log" -c "$trabajo/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$p_h2") 2>/dev/null && break; sleep 0.05; done

# Runs a command; appends its wall time in seconds to the file $1.
medir() {
    local registro=$1
    shift
    /usr/bin/time -f '%e' -o "$trabajo/tiempo" "$@" >/dev/null 2>&1 || true
    tail -n 1 "$trabajo/tiempo" >>"$registro"
}
mediana() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

caso() {
    local nombre=$1 url=$2 r d
    : >"$trabajo/h" && : >"$trabajo/w" && : >"$trabajo/cociente"
    for ((r = 1; r <= rondas; r++)); do
        d="$trabajo/halvex$r"
        mkdir -p "$d/cfg/KVT" "$d/maq" "$d/run"
        chmod 700 "$d/run"
        cp "$bin/Halvex.exe" "$d/"
        printf '[General]\nSitioWeb=%s\n' "$url" >"$d/cfg/KVT/Abisora - Screen Saver.conf"
        : >"$trabajo/nginx/acceso.log"
        kill -USR1 "$nginx_pid" # reopen the log
        sleep 0.2
        medir "$trabajo/h" env XDG_CONFIG_HOME="$d/cfg" XDG_CONFIG_DIRS="$d/maq" XDG_RUNTIME_DIR="$d/run" \
            CURL_CA_BUNDLE="$certificados/autoridad.pem" QT_QPA_PLATFORM=offscreen "$d/Halvex.exe" /s /a
        awk -v u="$url" '{ print u $7 }' "$trabajo/nginx/acceso.log" >"$trabajo/lista"
        rm -rf "$d" "$trabajo/wget"
        medir "$trabajo/w" wget -q -x -nH -P "$trabajo/wget" --ca-certificate="$certificados/autoridad.pem" \
            -i "$trabajo/lista"
        rm -rf "$trabajo/wget"
        paste <(tail -n 1 "$trabajo/h") <(tail -n 1 "$trabajo/w") | awk '{ print ($2 > 0 ? $1 / $2 : 0) }' \
            >>"$trabajo/cociente"
    done
    printf '| %s | %d | %.3f s | %.3f s | %.2f |\n' "$nombre" "$(wc -l <"$trabajo/lista")" \
        "$(mediana "$trabajo/h")" "$(mediana "$trabajo/w")" "$(mediana "$trabajo/cociente")"
}

echo "Median of $rondas rounds, $(nproc) cores; $( [ "$generados" -gt 0 ] && echo "generated site of $generados tesvos" || echo "sample site")."
echo
echo "| nginx, \"/s /a\" | addresses | Halvex.exe | wget -i, same addresses | Halvex / wget (median of rounds) |"
echo "|---|---|---|---|---|"
caso "HTTP/1.1" "http://localhost:$p_http"
caso "HTTPS, HTTP/1.1" "https://localhost:$p_https"
caso "HTTPS, HTTP/2" "https://localhost:$p_h2"

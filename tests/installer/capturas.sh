#!/usr/bin/env bash
# Runs Instalador.exe under Xvfb with an empty home folder, clicks through its three screens with
# xdotool and saves a screenshot of each, then starts what was installed as a user would (the screen
# saver and the downloader from their desktop entries, the screen saver from the xscreensaver program
# list), saves a screenshot of each, and lists what the installation left behind.
#   tests/installer/capturas.sh [output folder]     (default: build/capturas)
# The installer runs as an ordinary user (as "nobody" when this script runs as root), so it installs
# for that user only and leaves the machine's folders alone.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/../.." && pwd)
salida=$(realpath -m "${1:-$raiz/build/capturas}")
mkdir -p "$salida"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
mkdir -p "$tmp/dist" "$tmp/home" "$tmp/runtime"
for f in Instalador.exe Abisora.scr Halvex.exe Leeme.txt tesvocheck; do
    [ -e "$raiz/build/bin/$f" ] && cp "$raiz/build/bin/$f" "$tmp/dist/"
done
chmod 700 "$tmp/runtime"
como=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$tmp/home" "$tmp/runtime"
    chown nobody:nogroup "$tmp/dist"
    como=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

xvfb-run -a -s "-ac -screen 0 1024x768x24" bash -s "$tmp" "$salida" "${como[@]}" <<'EOF'
set -euo pipefail
tmp=$1 salida=$2
shift 2
"$@" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" \
    "$tmp/dist/Instalador.exe" &
pid=$!
ventana=$(xdotool search --sync --name "Instalando  Abisora" | head -1)
sleep 1
captura() { import -window "$ventana" "$salida/$1"; }
# Clicks a point of the window given in twips, as the window was designed.
clic() { xdotool mousemove --window "$ventana" $(($1 / 15)) $(($2 / 15)) click 1; sleep 1; }
captura instalador-1.png
clic 2107 3607          # INSTALAR
captura instalador-2.png
clic 2107 3607          # Siguiente
captura instalador-3.png
clic 2107 3607          # FIN
for _ in 1 2 3 4 5; do kill -0 $pid 2>/dev/null || break; sleep 1; done
if kill -0 $pid 2>/dev/null; then echo "The installer did not close at FIN"; kill $pid; exit 1; fi

# Starts a command line as the installing user, waits, takes a screenshot of the screen and ends it.
probar() {
    local nombre=$1 linea=$2
    echo "$nombre: $linea"
    setsid "${como[@]}" env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$tmp/home" \
        XDG_RUNTIME_DIR="$tmp/runtime" sh -c "exec $linea" &
    local p=$!
    sleep 4
    import -window root "$salida/$nombre"
    if kill -0 $p 2>/dev/null; then kill -- -$p 2>/dev/null || kill $p; else echo "  (it had already ended)"; fi
    wait $p 2>/dev/null || true
}
exec_de() { sed -n 's/^Exec=//p' "$tmp/home/$1"; }
como=("$@")
probar escritorio-abisora.png "$(exec_de 'Desktop/Abisora.desktop')"
probar escritorio-actualizar.png "$(exec_de 'Desktop/Actualizar Abisora.desktop')"
probar xscreensaver-abisora.png "$(sed -n 's/^[[:space:]]*"Abisora"[[:space:]]*\(.*[^[:space:]]\)[[:space:]]*\\n.*$/\1/p' "$tmp/home/.xscreensaver")"
EOF

echo "== Installed files"
(cd "$tmp/home" && find . -mindepth 1 | sort)
echo "== ~/.xscreensaver"
cat "$tmp/home/.xscreensaver"
echo "== desktop-file-validate"
find "$tmp/home" \( -name '*.desktop' -o -name '*.directory' \) -print0 | xargs -0 -r desktop-file-validate && echo ok
echo "== Screenshots in $salida"
ls "$salida"

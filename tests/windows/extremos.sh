#!/usr/bin/env bash
# The three programs end to end under Wine:
#  - Halvex.exe /s /n fills a files folder from the sample site, with the same catalogue and files as
#    the Linux build's downloader fetching the same site;
#  - Abisora.scr /s on a private X server shows a tesvo whose text moves (two screenshots differ);
#  - Abisora.scr /p <window> puts its window inside another program's window and nothing elsewhere;
#  - Abisora.scr /c stores the settings when "&Aceptar" is pressed (Alt+A).
# Screenshots are kept in $ABISORA_BUILD/extremos/.
source "$(dirname "$0")/wine.sh"
: "${ABISORA_HOST_BIN:?}"
BIN=$ABISORA_BUILD/bin
DIR=$ABISORA_BUILD/extremos
CLAVE='HKCU\Software\KVT\Abisora - Screen Saver'
CLAVE_MAQUINA='HKLM\Software\KVT\Abisora - Screen Saver'
rm -rf "$DIR"
mkdir -p "$DIR/win" "$DIR/linux" "$DIR/config/KVT"
fallos=0
fallo() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
ok() { echo "ok: $*"; }

iniciar_sitio "$ABISORA_FUENTES/sample/site"
trap 'parar_sitio; parar_xvfb' EXIT

# --- The downloader, Windows and Linux builds side by side -------------------------------------------
"$WINE" reg delete "$CLAVE" /f >/dev/null 2>&1 || true
"$WINE" reg delete "$CLAVE_MAQUINA" /f >/dev/null 2>&1 || true
"$WINE" reg add "$CLAVE" /v SitioWeb /d "$SITIO" /f >/dev/null
cp "$BIN/Halvex.exe" "$DIR/win/"
WINEQT_QPA_PLATFORM=offscreen timeout 600 "$WINE" "$DIR/win/Halvex.exe" /s /n || fallo "Halvex.exe /s /n ended with $?"
printf '[General]\nSitioWeb=%s\n' "$SITIO" >"$DIR/config/KVT/Abisora - Screen Saver.conf"
cp "$ABISORA_HOST_BIN/Halvex.exe" "$DIR/linux/"
mkdir -p "$DIR/runtime" && chmod 700 "$DIR/runtime"
XDG_CONFIG_HOME="$DIR/config" XDG_CONFIG_DIRS="$DIR/config-maquina" XDG_RUNTIME_DIR="$DIR/runtime" \
    QT_QPA_PLATFORM=offscreen timeout 600 "$DIR/linux/Halvex.exe" /s /n || fallo "Linux Halvex.exe ended with $?"
contenido() { (cd "$1" && find . -type f ! -name 'Halvex.exe' ! -name '*.log' -print0 | sort -z | xargs -0 md5sum); }
paginas=$(find "$DIR/win/htmtesvo" -name 'tesvo*.htm' 2>/dev/null | wc -l)
[ "$paginas" -gt 0 ] || fallo "Halvex.exe fetched no tesvo page"
if diff <(contenido "$DIR/linux") <(contenido "$DIR/win") >"$DIR/diferencias.txt"; then
    ok "Halvex.exe: $paginas pages; catalogue and files equal to the Linux build's"
else
    fallo "Halvex.exe: files differ from the Linux build's (see $DIR/diferencias.txt)"
fi

# --- The screen saver on a private X server ----------------------------------------------------------
iniciar_xvfb
captura() { import -window root "$1" 2>/dev/null; }
# The number of pixels that differ between two pictures (compare fails when they differ).
diferentes() { { compare -metric AE "$1" "$2" null: 2>&1 || true; } | cut -d' ' -f1; }
cp "$BIN/Abisora.scr" "$DIR/win/"

"$WINE" "$DIR/win/Abisora.scr" /s &
scr=$!
# White pixels left of the X server's white root: none once the show covers the screen.
blancos() { convert "$1" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:; }
# Wine takes a while to start a large program on a busy machine: wait for the show to cover the screen.
for _ in $(seq 30); do
    sleep 2
    captura "$DIR/show-1.png"
    blancos=$(blancos "$DIR/show-1.png")
    [ "$blancos" -lt 1000 ] && break
done
sleep 2
captura "$DIR/show-2.png"
kill "$scr" 2>/dev/null; parar_wine; wait "$scr" 2>/dev/null || true
cambio=$(diferentes "$DIR/show-1.png" "$DIR/show-2.png")
if [ "$blancos" -lt 1000 ] && [ "${cambio:-0}" -gt 0 ]; then
    ok "Abisora.scr /s covers the screen and its text moves ($cambio pixels changed)"
else
    fallo "Abisora.scr /s: white pixels left $blancos, pixels changed $cambio"
fi

# --- The preview inside another program's window ---------------------------------------------------
# Wine shows no drawing of a child window that belongs to another process than its top-level window
# (a plain GDI child shows nothing either), so the pixels inside the host cannot be compared here. What
# is checked: the saver's window is a visible child of the host that fills its client area, nothing
# appears on the screen outside the host, and the saver ends when the host is closed.
rm -f "$DIR/hwnd.txt" "$DIR/hijos.txt"
"$WINE" "$BIN/ventana_anfitriona.exe" 'Z:'"$DIR/hwnd.txt" 'Z:'"$DIR/hijos.txt" &
anfitriona=$!
for _ in $(seq 100); do [ -s "$DIR/hwnd.txt" ] && break; sleep 0.2; done
hwnd=$(tr -d '\r\n' <"$DIR/hwnd.txt" 2>/dev/null || true)
sleep 2
captura "$DIR/preview-antes.png"
"$WINE" "$DIR/win/Abisora.scr" /p "$hwnd" &
scr=$!
hijo=""
for _ in $(seq 40); do
    sleep 1
    read -r _ pid_anfitriona cw ch _ < <(grep '^cliente' "$DIR/hijos.txt" 2>/dev/null || echo "x 0 0 0")
    hijo=$(awk -v p="$pid_anfitriona" -v w="$cw" -v h="$ch" '$1 == "hijo" && $2 != p && $3 == w && $4 == h && $5 == 1' \
        "$DIR/hijos.txt" 2>/dev/null | head -n1)
    [ -n "$hijo" ] && break
done
sleep 2
captura "$DIR/preview-1.png"
geometria=$(xwininfo -name "Ventana anfitriona" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}')
read -r ax ay aw ah <<<"${geometria:-0 0 0 0}"
# The screen outside the host, before and after: the host's area painted over in both.
tapar() { convert "$1" -fill black -draw "rectangle $ax,$ay $((ax + aw - 1)),$((ay + ah - 1))" "$2"; }
tapar "$DIR/preview-antes.png" "$DIR/fuera-antes.png"
tapar "$DIR/preview-1.png" "$DIR/fuera-1.png"
fuera=$(diferentes "$DIR/fuera-antes.png" "$DIR/fuera-1.png")
if [ -n "$hwnd" ] && [ -n "$hijo" ] && [ "${aw:-0}" -gt 0 ] && [ "${fuera:-1}" = 0 ] && kill -0 "$scr" 2>/dev/null; then
    ok "Abisora.scr /p $hwnd: a visible ${cw}x${ch} child of the host, nothing drawn outside it"
else
    fallo "Abisora.scr /p '$hwnd': child '${hijo}' of a ${cw}x${ch} client area, pixels changed outside: ${fuera:-?}"
fi
kill "$anfitriona" 2>/dev/null
cerrado=no
for _ in $(seq 50); do kill -0 "$scr" 2>/dev/null || { cerrado=si; break; }; sleep 0.2; done
[ "$cerrado" = si ] && ok "Abisora.scr /p ended with its host" || fallo "Abisora.scr /p outlived its host"
parar_wine
wait "$scr" "$anfitriona" 2>/dev/null || true

# --- The options dialog ------------------------------------------------------------------------------
"$WINE" reg delete "$CLAVE" /v FontName /f >/dev/null 2>&1 || true
"$WINE" "$DIR/win/Abisora.scr" /c &
scr=$!
ventana=""
for _ in $(seq 100); do
    ventana=$(xdotool search --name "Abisora Screen Saver - Opciones" 2>/dev/null | head -n1 || true)
    [ -n "$ventana" ] && break
    sleep 0.2
done
sleep 2
captura "$DIR/opciones.png"
# Without a window manager a click gives the dialog the keyboard (on its "Tesvos:" label).
if [ -n "$ventana" ]; then
    xdotool mousemove --window "$ventana" 12 34 click 1 2>/dev/null || true
    sleep 1
    xdotool key alt+a 2>/dev/null || true
fi
for _ in $(seq 50); do kill -0 "$scr" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$scr" 2>/dev/null; then
    fallo "Abisora.scr /c did not close on Alt+A"
    kill "$scr" 2>/dev/null
elif "$WINE" reg query "$CLAVE" /v FontName 2>/dev/null | grep -q FontName; then
    ok "Abisora.scr /c stored the settings on &Aceptar"
else
    fallo "Abisora.scr /c closed without storing the settings"
fi
parar_wine

# --- The show on scaled desktops -------------------------------------------------------------------
# Windows' display scale is its dots per inch (LogPixels): 144 is 150 %, 192 is 200 %. The show must fill
# the screen's own pixels: the right end of the bottom bar (a yellow tank) in the bottom-right corner,
# and no black where the layout would have ended at the unscaled size.
poner_dpi() {
    local valor
    valor=$(printf '0x%x' "$1")
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$valor" /f >/dev/null
    "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$valor" /f >/dev/null
    parar_wine
}
trap 'poner_dpi 96; parar_sitio; parar_xvfb' EXIT
# Yellow pixels in the bottom-right tenth by eighth of a picture, and the lightness of its bottom-right
# quarter (0 black, 1 white).
amarillos_esquina() {
    convert "$1" -gravity SouthEast -crop 10%x12.5%+0+0 +repage -fx '(r>0.7 && g>0.55 && b<0.35)?1:0' \
        -format '%[fx:round(mean*w*h)]' info:
}
claridad_cuarto() { convert "$1" -gravity SouthEast -crop 50%x50%+0+0 +repage -colorspace gray -format '%[fx:mean]' info:; }
for escala in "144 1200x900 150" "192 1600x1200 200"; do
    read -r dpi tamano nombre <<<"$escala"
    parar_xvfb
    poner_dpi "$dpi"
    iniciar_xvfb "$tamano"
    "$WINE" "$DIR/win/Abisora.scr" /s &
    scr=$!
    for _ in $(seq 30); do
        sleep 2
        captura "$DIR/show-$nombre.png"
        [ "$(blancos "$DIR/show-$nombre.png")" -lt 1000 ] && break
    done
    sleep 3
    captura "$DIR/show-$nombre.png"
    kill "$scr" 2>/dev/null; parar_wine; wait "$scr" 2>/dev/null || true
    amarillos=$(amarillos_esquina "$DIR/show-$nombre.png")
    claridad=$(claridad_cuarto "$DIR/show-$nombre.png")
    if [ "$amarillos" -gt 200 ] && awk -v c="$claridad" 'BEGIN { exit !(c > 0.5) }'; then
        ok "Abisora.scr /s at $nombre % ($tamano): the bottom bar ends in the corner ($amarillos yellow pixels), bottom-right quarter lightness $claridad"
    else
        fallo "Abisora.scr /s at $nombre % ($tamano): $amarillos yellow pixels in the corner, bottom-right quarter lightness $claridad"
    fi
done
poner_dpi 96

[ "$fallos" -eq 0 ] || { echo "$fallos end-to-end checks failed" >&2; exit 1; }

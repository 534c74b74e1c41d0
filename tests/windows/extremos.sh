#!/usr/bin/env bash
# The three programs end to end under Wine:
#  - Halvex.exe /s /n fills a files folder from the sample site, with the same catalogue and files as
#    the Linux build's downloader fetching the same site;
#  - Abisora.scr /s on a private X server shows a tesvo whose text moves (two screenshots differ);
#  - Abisora.scr /p <window> draws inside another program's window and nowhere else;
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
trap 'parar_sitio; [ -n "${XVFB:-}" ] && kill "$XVFB" 2>/dev/null; "${WINE%64}server" -k 2>/dev/null || true' EXIT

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
for _ in $(seq 20); do
    numero=$((RANDOM % 20000 + 300))
    [ -e "/tmp/.X11-unix/X$numero" ] && continue
    Xvfb ":$numero" -screen 0 800x600x24 -nolisten tcp -wr >/dev/null 2>&1 &
    XVFB=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$numero" ] && break; sleep 0.1; done
    [ -e "/tmp/.X11-unix/X$numero" ] && break
done
export DISPLAY=":$numero"
captura() { import -window root "$1" 2>/dev/null; }
# Pixels that differ between two pictures; the box around them as WxH+X+Y.
diferentes() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
caja() { convert "$1" "$2" -compose difference -composite -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null; }
cp "$BIN/Abisora.scr" "$DIR/win/"

"$WINE" "$DIR/win/Abisora.scr" /s &
scr=$!
sleep 12
captura "$DIR/show-1.png"
sleep 2
captura "$DIR/show-2.png"
kill "$scr" 2>/dev/null; "${WINE%64}server" -k 2>/dev/null || true; wait "$scr" 2>/dev/null || true
blancos=$(convert "$DIR/show-1.png" -fill black +opaque white -format '%[fx:mean*w*h]' info:)
cambio=$(diferentes "$DIR/show-1.png" "$DIR/show-2.png")
if [ "${blancos%.*}" -lt 1000 ] && [ "${cambio:-0}" -gt 0 ]; then
    ok "Abisora.scr /s covers the screen and its text moves ($cambio pixels changed)"
else
    fallo "Abisora.scr /s: white pixels left $blancos, pixels changed $cambio"
fi

# --- The preview inside another program's window -----------------------------------------------------
rm -f "$DIR/hwnd.txt"
"$WINE" "$BIN/ventana_anfitriona.exe" 'Z:'"$DIR/hwnd.txt" &
anfitriona=$!
for _ in $(seq 100); do [ -s "$DIR/hwnd.txt" ] && break; sleep 0.2; done
hwnd=$(tr -d '\r\n' <"$DIR/hwnd.txt" 2>/dev/null || true)
sleep 2
captura "$DIR/preview-antes.png"
"$WINE" "$DIR/win/Abisora.scr" /p "$hwnd" &
scr=$!
sleep 10
captura "$DIR/preview-1.png"
sleep 2
captura "$DIR/preview-2.png"
geometria=$(xwininfo -name "Ventana anfitriona" 2>/dev/null |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width/{w=$2} /Height/{h=$2} END{print w, h, x, y}')
read -r aw ah ax ay <<<"${geometria:-0 0 0 0}"
read -r dw dh dx dy <<<"$(caja "$DIR/preview-antes.png" "$DIR/preview-1.png") "
movido=$(diferentes "$DIR/preview-1.png" "$DIR/preview-2.png")
if [ -n "$hwnd" ] && [ "${aw:-0}" -gt 0 ] && [ -n "${dw:-}" ] && [ "$dw" -gt 1 ] &&
    [ "$dx" -ge "$ax" ] && [ "$dy" -ge "$ay" ] && [ $((dx + dw)) -le $((ax + aw)) ] && [ $((dy + dh)) -le $((ay + ah)) ] &&
    [ "${movido:-0}" -gt 0 ]; then
    ok "Abisora.scr /p $hwnd draws only inside the host window (${dw}x${dh} of ${aw}x${ah}) and moves"
else
    fallo "Abisora.scr /p '$hwnd': host ${aw}x${ah}+${ax}+${ay}, drawn ${dw:-?}x${dh:-?}+${dx:-?}+${dy:-?}, moved ${movido:-?}"
fi
kill "$scr" "$anfitriona" 2>/dev/null; "${WINE%64}server" -k 2>/dev/null || true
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
[ -n "$ventana" ] && xdotool windowactivate --sync "$ventana" 2>/dev/null || true
[ -n "$ventana" ] && xdotool windowfocus --sync "$ventana" key --clearmodifiers alt+a 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$scr" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$scr" 2>/dev/null; then
    fallo "Abisora.scr /c did not close on Alt+A"
    kill "$scr" 2>/dev/null
elif "$WINE" reg query "$CLAVE" /v FontName 2>/dev/null | grep -q FontName; then
    ok "Abisora.scr /c stored the settings on &Aceptar"
else
    fallo "Abisora.scr /c closed without storing the settings"
fi
"${WINE%64}server" -k 2>/dev/null || true

[ "$fallos" -eq 0 ] || { echo "$fallos end-to-end checks failed" >&2; exit 1; }

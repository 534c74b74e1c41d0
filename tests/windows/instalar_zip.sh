#!/usr/bin/env bash
# Installing Abisora from the Windows distribution as a user does: the ZIP unpacked into a folder of
# drive C:, its Instalador.exe run as a program under Wine on a private X server and driven through
# its wizard with the keyboard ([INSTALAR], [Siguiente], then the final screen, whose text is copied
# with Ctrl+C and read from the clipboard, and [FIN]).
#  - the ZIP holds the three programs and the Windows readme at its top, and nothing else;
#  - from the whole ZIP: the registry, system.ini, win.ini, the files and the eight shortcuts;
#  - the installed screen saver's options dialog: the blue button is blue, the dialog takes the
#    keyboard when it opens, and with "/c:N" it is owned by the window N;
#  - from a folder that lacks Halvex.exe: nothing is copied or activated, no shortcut, and the final
#    screen names what is missing;
#  - onto a system folder that refuses new files: nothing is activated, and the final screen names
#    the refusal.
# Screenshots are kept in $ABISORA_BUILD/instalar_zip/.
source "$(dirname "$0")/wine.sh"
BIN=$ABISORA_BUILD/bin
DIR=$ABISORA_BUILD/instalar_zip
C=$WINEPREFIX/drive_c
SISTEMA=$C/windows/system32
CLAVE_MAQUINA='HKLM\Software\KVT\Abisora - Screen Saver'
CLAVE='HKCU\Software\KVT\Abisora - Screen Saver'
DESINSTALAR='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Abisora'
rm -rf "$DIR" "$C/Descargas"
mkdir -p "$DIR"
fallos=0
fallo() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
ok() { echo "ok: $*"; }
inicio=$(date +%s)

# --- The ZIP --------------------------------------------------------------------------------------
zip=$(find "$ABISORA_BUILD" -maxdepth 1 -name 'Abisora-*-win64.zip' | head -n1)
if [ -z "$zip" ]; then
    (cd "$ABISORA_BUILD" && cpack -G ZIP >/dev/null)
    zip=$(find "$ABISORA_BUILD" -maxdepth 1 -name 'Abisora-*-win64.zip' | head -n1)
fi
[ -n "$zip" ] || { echo "FAIL: no Abisora-<version>-win64.zip in $ABISORA_BUILD" >&2; exit 1; }
nombre=$(basename "$zip" .zip)
contenido=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
if [ "$contenido" = "Abisora.scr Halvex.exe Instalador.exe Leeme.txt " ]; then
    ok "$nombre.zip holds: $contenido($(stat -c %s "$zip") bytes)"
else
    fallo "$nombre.zip holds: $contenido"
fi
COMPLETO=$C/Descargas/$nombre
mkdir -p "$COMPLETO"
(cd "$COMPLETO" && cmake -E tar xf "$zip")
for archivo in Abisora.scr Halvex.exe Instalador.exe; do
    cmp -s "$COMPLETO/$archivo" "$BIN/$archivo" || fallo "$archivo in the ZIP differs from the build's"
done
# The readme a Windows user opens in Notepad: UTF-8 with a byte-order mark, CR LF line ends only.
leeme=$COMPLETO/Leeme.txt
if [ "$(head -c 3 "$leeme" | od -An -tx1 | tr -d ' ')" = efbbbf ] && iconv -f UTF-8 -t UTF-8 "$leeme" >/dev/null &&
    ! grep -q $'[^\r]$' "$leeme" && ! grep -q '^$' "$leeme" && grep -q 'System32' "$leeme" &&
    grep -q 'Protector de pantalla' "$leeme"; then
    ok "Leeme.txt: the Windows readme, UTF-8 with a byte-order mark and CR LF line ends"
else
    fallo "Leeme.txt is not the Windows readme with a byte-order mark and CR LF line ends"
fi

# --- The wizard -------------------------------------------------------------------------------------
iniciar_xvfb
INMUTABLE=""
trap '[ -n "$INMUTABLE" ] && chattr -i "$SISTEMA" 2>/dev/null; chmod u+w "$SISTEMA" 2>/dev/null; parar_xvfb' EXIT

# The places of the shortcuts of each user of the prefix: the desktop and the start menu.
lugares() {
    local usuario
    for usuario in "$C/users"/*/; do
        printf '%s\n' "${usuario}Desktop" "${usuario}AppData/Roaming/Microsoft/Windows/Start Menu"
    done
    # The start menu of every user (their desktop is the Public user's above).
    printf '%s\n' "$C/ProgramData/Microsoft/Windows/Start Menu"
}

# The shortcuts of the Abisora programs, one per line, as "Desktop/<name>" or "Start Menu/<path>".
vinculos() {
    local lugar
    while IFS= read -r lugar; do
        [ -d "$lugar" ] || continue
        find -L "$lugar" -name '*Abisora*.lnk' -printf "$(basename "$lugar")/%P\n" 2>/dev/null
    done < <(lugares) | sort
}

# The file of a shortcut named as vinculos() names it.
archivo_vinculo() {
    local lugar
    while IFS= read -r lugar; do
        [ -e "$(dirname "$lugar")/$1" ] && { printf '%s\n' "$(dirname "$lugar")/$1"; return 0; }
    done < <(lugares)
    return 0
}

# Removes what an installation leaves: registry values, system.ini and win.ini entries, the system
# folder's copy and the shortcuts.
limpiar() {
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' '"SCRNSAVE.EXE"=-' '' \
        '[HKEY_USERS\.DEFAULT\Control Panel\Desktop]' '"SCRNSAVE.EXE"=-' '' \
        '[-HKEY_LOCAL_MACHINE\Software\KVT\Abisora - Screen Saver]' '' \
        '[-HKEY_CURRENT_USER\Software\KVT\Abisora - Screen Saver]' '' \
        '[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Abisora]' '' >"$DIR/limpiar.reg"
    "$WINE" regedit /s "Z:$DIR/limpiar.reg" >/dev/null 2>&1 || true
    rm -f "$SISTEMA/Abisora.scr" "$SISTEMA/AbisoraDesinstalar.exe"
    for ini in "$C/windows/system.ini" "$C/windows/win.ini"; do
        [ -f "$ini" ] && sed -i '/^SCRNSAVE.EXE=/Id' "$ini"
    done
    while IFS= read -r lugar; do
        [ -d "$lugar" ] && find -L "$lugar" \( -name '*Abisora*.lnk' -o -name 'KVT - Abisora' \) -prune \
            -exec rm -rf {} + 2>/dev/null
    done < <(lugares)
    return 0
}

# A value of the registry as `reg query` shows it; empty when it is not there.
consultar() {
    "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '
        { linea = $0; sub(/^ +/, "", linea) }
        tolower(substr(linea, 1, length(v))) == tolower(v) { sub(/^[^ ]+( [^ ]+)* +REG_[A-Z_]+ +/, "", linea); print linea }'
}

# Runs the installer of folder $1 through its wizard; leaves the final screen's text in MENSAJE and a
# screenshot of the window in $DIR/$2.png.
instalar() {
    MENSAJE=""
    "$WINE" "$1/Instalador.exe" &
    local instalador=$! ventana=""
    for _ in $(seq 150); do
        ventana=$(xdotool search --name '^Instalando  Abisora$' 2>/dev/null | head -n1 || true)
        [ -n "$ventana" ] && break
        sleep 0.2
    done
    if [ -z "$ventana" ]; then
        fallo "$2: the installer's window did not open"
        kill "$instalador" 2>/dev/null; parar_wine
        return 0
    fi
    sleep 1
    # A click on the main message gives the window the keyboard; Enter presses the main button.
    xdotool mousemove --window "$ventana" 150 100 click 1 2>/dev/null || true
    sleep 0.5
    xdotool key Return
    sleep 1
    xdotool key Return
    for _ in $(seq 60); do
        sleep 1
        xdotool key ctrl+c
        "$WINE" "$BIN/sonda.exe" portapapeles "Z:$DIR/mensaje.txt" 2>/dev/null || true
        MENSAJE=$(tr -d '\r' <"$DIR/mensaje.txt" 2>/dev/null || true)
        case "$MENSAJE" in *"Proceso Finalizado"* | *"No se completó"*) break ;; esac
    done
    import -window "$ventana" "$DIR/$2.png" 2>/dev/null || true
    xdotool key Return
    local cerrado=no
    for _ in $(seq 50); do kill -0 "$instalador" 2>/dev/null || { cerrado=si; break; }; sleep 0.2; done
    [ "$cerrado" = si ] || { fallo "$2: [FIN] did not close the installer"; kill "$instalador" 2>/dev/null; }
    wait "$instalador" 2>/dev/null || true
}

# Nothing of an installation is there: no active screen saver, no files folder recorded, no copy in
# the system folder, no shortcut.
nada_activado() {
    local que=$1
    [ -z "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" ] || fallo "$que: SCRNSAVE.EXE was set"
    [ -z "$(consultar "$CLAVE_MAQUINA" DirectorioArchivos)" ] || fallo "$que: the files folder was recorded"
    grep -qi '^SCRNSAVE.EXE=' "$C/windows/system.ini" && fallo "$que: system.ini names a screen saver"
    [ ! -e "$SISTEMA/Abisora.scr" ] || fallo "$que: Abisora.scr was put into the system folder"
    [ -z "$(vinculos)" ] || fallo "$que: shortcuts were made: $(vinculos | tr '\n' ' ')"
    [ -z "$(consultar "$DESINSTALAR" DisplayName)" ] || fallo "$que: an Installed apps entry was made"
}

# --- From the whole ZIP -------------------------------------------------------------------------------
limpiar
instalar "$COMPLETO" instalado
KVTSS=$COMPLETO/KVTSS
KVTSS_WIN="C:\\Descargas\\$nombre\\KVTSS"
if [[ "$MENSAJE" == *"Proceso Finalizado !!!"* ]]; then
    ok "from the ZIP: the final screen says Proceso Finalizado !!!"
else
    fallo "from the ZIP: the final screen says: $MENSAJE"
fi
for archivo in Abisora.scr Halvex.exe Leeme.txt; do
    cmp -s "$KVTSS/$archivo" "$COMPLETO/$archivo" || fallo "$archivo was not installed into KVTSS"
done
# The wizard lists the installation among the installed programs, removable through its own copy in the
# system folder, where standard users cannot replace it.
cmp -s "$SISTEMA/AbisoraDesinstalar.exe" "$COMPLETO/Instalador.exe" || fallo "no AbisoraDesinstalar.exe in the system folder"
[ "$(consultar "$DESINSTALAR" DisplayName)" = Abisora ] || fallo "the wizard made no Installed apps entry"
for sub in htmtesvo fototesv fondos Botones Varios; do
    [ -d "$KVTSS/$sub" ] || fallo "KVTSS has no $sub folder"
done
cmp -s "$SISTEMA/Abisora.scr" "$COMPLETO/Abisora.scr" || fallo "no Abisora.scr in the system folder"
activo='C:\windows\system32\Abisora.scr'
minusculas() { tr '[:upper:]' '[:lower:]'; }
iguales() { [ "$(printf %s "$1" | minusculas)" = "$(printf %s "$2" | minusculas)" ]; }
valor=$(consultar "$DESINSTALAR" QuietUninstallString)
iguales "$valor" "\"C:\\windows\\system32\\AbisoraDesinstalar.exe\" /DESINSTALAR /S /D=$KVTSS_WIN" || fallo "QuietUninstallString is '$valor'"
for clave in 'HKCU\Control Panel\Desktop' 'HKU\.DEFAULT\Control Panel\Desktop'; do
    valor=$(consultar "$clave" SCRNSAVE.EXE)
    iguales "$valor" "$activo" || fallo "$clave SCRNSAVE.EXE is '$valor'"
    [ "$(consultar "$clave" ScreenSaveActive)" = 1 ] || fallo "$clave ScreenSaveActive is not 1"
done
valor=$(consultar "$CLAVE_MAQUINA" DirectorioArchivos)
iguales "$valor" "$KVTSS_WIN" || fallo "DirectorioArchivos is '$valor', not '$KVTSS_WIN'"
# The [boot] and [root] sections of system.ini and win.ini name the screen saver.
for ini in system.ini win.ini; do
    for seccion in boot root; do
        valor=$(tr -d '\r' <"$C/windows/$ini" | awk -v s="[$seccion]" '
            /^\[/ { dentro = (tolower($0) == s) } dentro && tolower($0) ~ /^scrnsave\.exe=/ { sub(/^[^=]*=/, ""); print }')
        iguales "$valor" "$activo" || fallo "$ini [$seccion] SCRNSAVE.EXE is '$valor'"
    done
done
# The eight shortcuts, each leading to its installed file.
esperados="Desktop/Abisora.lnk
Desktop/Actualizar Abisora.lnk
Desktop/Leeme del Abisora.lnk
Start Menu/Abisora.lnk
Start Menu/Actualizar Abisora.lnk
Start Menu/Programs/KVT - Abisora/Abisora.lnk
Start Menu/Programs/KVT - Abisora/Actualizar Abisora.lnk
Start Menu/Programs/KVT - Abisora/Leeme del Abisora.lnk"
encontrados=$(vinculos)
[ "$encontrados" = "$(sort <<<"$esperados")" ] || fallo "shortcuts: $(tr '\n' ';' <<<"$encontrados")"
while IFS= read -r vinculo; do
    case "$vinculo" in
        *"Actualizar Abisora.lnk") destino="$KVTSS_WIN\\Halvex.exe" ;;
        *"Leeme del Abisora.lnk") destino="$KVTSS_WIN\\Leeme.txt" ;;
        *) destino=$activo ;;
    esac
    archivo=$(archivo_vinculo "$vinculo")
    grep -aqiF "$destino" "$archivo" 2>/dev/null || fallo "$vinculo does not lead to $destino"
done < <(vinculos)
[ "$fallos" -eq 0 ] && ok "from the ZIP: registry, system.ini, win.ini, files and 8 shortcuts as expected"

# --- The installed screen saver's options dialog --------------------------------------------------
# With an empty cache the dialog tells the user to press the blue button. Light blue pixels: the
# button's face (about 57 x 81 pixels at 96 dots per inch) in the palette's colour.
"$WINE" "$KVTSS/Abisora.scr" /c &
scr=$!
ventana=""
for _ in $(seq 150); do
    ventana=$(xdotool search --name '^Abisora Screen Saver - Opciones$' 2>/dev/null | head -n1 || true)
    [ -n "$ventana" ] && break
    sleep 0.2
done
sleep 2
import -window "$ventana" "$DIR/opciones.png" 2>/dev/null || true
azules=$(convert "$DIR/opciones.png" -fx '(b > 0.9 && r > 0.6 && b - r > 0.058) ? 1 : 0' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
if [ "${azules:-0}" -gt 1500 ]; then
    ok "the options dialog's download button is blue ($azules light blue pixels)"
else
    fallo "the options dialog's download button is not blue ($azules light blue pixels)"
fi
# No click first: the dialog has the keyboard as it opens, and Alt+A is "&Aceptar".
xdotool key alt+a 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$scr" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$scr" 2>/dev/null; then
    fallo "the options dialog did not take the keyboard when it opened (Alt+A did nothing)"
    kill "$scr" 2>/dev/null
elif [ -n "$(consultar "$CLAVE" FontName)" ]; then
    ok "the options dialog took the keyboard when it opened and stored the settings on Alt+A"
else
    fallo "the options dialog closed without storing the settings"
fi
parar_wine
wait "$scr" 2>/dev/null || true

# Started by the display settings with "/c:N", the dialog is owned by their window N.
rm -f "$DIR/hwnd.txt" "$DIR/dueno.txt"
"$WINE" "$BIN/ventana_anfitriona.exe" "Z:$DIR/hwnd.txt" "Z:$DIR/hijos.txt" &
anfitriona=$!
for _ in $(seq 100); do [ -s "$DIR/hwnd.txt" ] && break; sleep 0.2; done
hwnd=$(tr -d '\r\n' <"$DIR/hwnd.txt" 2>/dev/null || true)
"$WINE" "$KVTSS/Abisora.scr" "/c:$hwnd" &
scr=$!
dueno=""
for _ in $(seq 40); do
    sleep 1
    "$WINE" "$BIN/sonda.exe" dueno 'Abisora Screen Saver - Opciones' "Z:$DIR/dueno.txt" 2>/dev/null || true
    dueno=$(cat "$DIR/dueno.txt" 2>/dev/null || true)
    [ -n "$dueno" ] && break
done
if [ -n "$hwnd" ] && [ "$dueno" = "$hwnd" ]; then
    ok "Abisora.scr /c:$hwnd: the options dialog is owned by window $hwnd"
else
    fallo "Abisora.scr /c:$hwnd: the options dialog's owner is '$dueno'"
fi
kill "$scr" "$anfitriona" 2>/dev/null || true
parar_wine
wait "$scr" "$anfitriona" 2>/dev/null || true

# --- From a folder that lacks Halvex.exe -------------------------------------------------------------
antes=$fallos
INCOMPLETO=$C/Descargas/incompleto
mkdir -p "$INCOMPLETO"
cp "$COMPLETO"/{Instalador.exe,Abisora.scr,Leeme.txt} "$INCOMPLETO/"
limpiar
instalar "$INCOMPLETO" falta-halvex
[[ "$MENSAJE" == *"Falta Halvex.exe junto al instalador."* ]] ||
    fallo "without Halvex.exe the final screen says: $MENSAJE"
nada_activado "without Halvex.exe"
[ ! -e "$INCOMPLETO/KVTSS/Abisora.scr" ] || fallo "without Halvex.exe the screen saver was copied all the same"
[ "$fallos" -eq "$antes" ] && ok "without Halvex.exe: nothing activated, and the final screen names it"

# --- Onto a system folder that refuses new files ---------------------------------------------------
# The superuser is refused only by an immutable folder; anyone else by a folder without write rights.
antes=$fallos
limpiar
if [ "$(id -u)" -eq 0 ]; then
    chattr +i "$SISTEMA" 2>/dev/null && INMUTABLE=si
else
    chmod a-w "$SISTEMA" && INMUTABLE=permisos
fi
if [ -z "$INMUTABLE" ]; then
    echo "skipped: the refused system folder (chattr +i is not allowed here)"
else
    instalar "$COMPLETO" sistema-negado
    [ "$INMUTABLE" = si ] && chattr -i "$SISTEMA"
    chmod u+w "$SISTEMA"
    INMUTABLE=""
    [[ "$MENSAJE" == *"Sin permiso para copiar Abisora.scr en C:\\windows\\system32."* ]] ||
        fallo "onto a refused system folder the final screen says: $MENSAJE"
    [[ "$MENSAJE" == *"administrador"* ]] || fallo "onto a refused system folder no advice: $MENSAJE"
    nada_activado "refused system folder"
    [ "$fallos" -eq "$antes" ] && ok "refused system folder: nothing activated, and the final screen says so"
fi
limpiar
echo "instalar_zip: $(($(date +%s) - inicio)) s"

[ "$fallos" -eq 0 ] || { echo "$fallos checks of the installation from the ZIP failed" >&2; exit 1; }

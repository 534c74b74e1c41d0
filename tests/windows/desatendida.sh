#!/usr/bin/env bash
# The whole life of an installation from the Windows distribution, as a school's administrator and a
# user meet it, under Wine, in a folder whose name has blanks, accents and a letter of another
# alphabet:
#  - the usage ("/?"), and an unknown switch refused with exit status 2;
#  - a silent install (/S, /ICONOS=, /D= last on the line with blanks) and its exit status, the
#    files, the log, the Installed apps entry read back from the registry, and each shortcut read back
#    through the wide interface leading to a file that is there; the removal's program kept only in the
#    system folder, where standard users cannot replace it, and an older copy in the files folder gone;
#  - a silent install into a folder that cannot be made: exit status 1, the reason on standard error
#    and in the log, nothing activated;
#  - the quiet uninstall command of the entry, run while a file is held open: exit status 1, what
#    could not be removed named, the entry and the removal's program kept; run again (from the system
#    folder, removing its own file): exit status 0 and nothing left but a screen saver the user chose
#    since, which is kept;
#  - a removal run over nothing installed: exit status 0;
#  - the interactive uninstall command, answered with Enter twice on a private X server.
source "$(dirname "$0")/wine.sh"
# File names with letters of other alphabets reach Wine whole only in a UTF-8 locale.
export LC_ALL=C.UTF-8
BIN=$ABISORA_BUILD/bin
DIR=$ABISORA_BUILD/desatendida
C=$WINEPREFIX/drive_c
SISTEMA=$C/windows/system32
CLAVE_MAQUINA='HKLM\Software\KVT\Abisora - Screen Saver'
CLAVE_USUARIO='HKCU\Software\KVT\Abisora - Screen Saver'
DESINSTALADOR=$SISTEMA/AbisoraDesinstalar.exe
DESINSTALADOR_WIN='C:\windows\system32\AbisoraDesinstalar.exe'
ENTRADA='HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Abisora'
rm -rf "$DIR"
mkdir -p "$DIR"
fallos=0
fallo() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
ok() { echo "ok: $*"; }
inicio=$(date +%s)

zip=$(find "$ABISORA_BUILD" -maxdepth 1 -name 'Abisora-*-win64.zip' | head -n1)
if [ -z "$zip" ]; then
    (cd "$ABISORA_BUILD" && cpack -G ZIP >/dev/null)
    zip=$(find "$ABISORA_BUILD" -maxdepth 1 -name 'Abisora-*-win64.zip' | head -n1)
fi
[ -n "$zip" ] || { echo "FAIL: no Abisora-<version>-win64.zip in $ABISORA_BUILD" >&2; exit 1; }
ORIGEN=$C/Descargas/desatendida
rm -rf "$ORIGEN"
mkdir -p "$ORIGEN"
(cd "$ORIGEN" && cmake -E tar xf "$zip")
INSTALADOR='"C:\Descargas\desatendida\Instalador.exe"'

# The installation folder: blanks (two in a row), accents and a Greek letter.
PADRE_WIN='C:\Archivos de programa\Abisora  Instalación Ωmega'
CARPETA_WIN="$PADRE_WIN\\KVTSS"
CARPETA="$C/Archivos de programa/Abisora  Instalación Ωmega/KVTSS"

minusculas() { tr '[:upper:]' '[:lower:]'; }
iguales() { [ "$(printf %s "$1" | minusculas)" = "$(printf %s "$2" | minusculas)" ]; }

# A value of the registry as `reg query` shows it (ASCII values only); empty when it is not there.
consultar() {
    "$WINE" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '
        { linea = $0; sub(/^ +/, "", linea) }
        tolower(substr(linea, 1, length(v))) == tolower(v) { sub(/^[^ ]+( [^ ]+)* +REG_[A-Z_]+ +/, "", linea); print linea }'
}

# A value of the Installed apps entry exported by regedit (UTF-16, so any letter comes back whole):
# the string unescaped, or "dword:..." for a number; empty when the value or the key is not there.
entrada() {
    rm -f "$DIR/entrada.reg"
    "$WINE" regedit /e "Z:$DIR/entrada.reg" "$ENTRADA" >/dev/null 2>&1 || true
    [ -s "$DIR/entrada.reg" ] || return 0
    iconv -f UTF-16 -t UTF-8 "$DIR/entrada.reg" | tr -d '\r' | awk -v v="\"$1\"=" '
        index($0, v) == 1 { linea = substr($0, length(v) + 1)
            if (linea ~ /^"/) { linea = substr(linea, 2, length(linea) - 2); gsub(/\\\\/, "\\", linea); gsub(/\\"/, "\"", linea) }
            print linea }'
}

# Runs a command line as Windows runs a command it keeps (the uninstall commands of Installed apps,
# a deployment tool's command): the line exactly as written, blanks included. Leaves the exit status
# in CODIGO and the standard output and error in $DIR/$2.out and $DIR/$2.err.
correr() {
    printf '%s' "$1" >"$DIR/$2.orden"
    rm -f "$DIR/$2.codigo"
    "$WINE" "$BIN/sonda.exe" ejecutar "Z:$DIR/$2.orden" "Z:$DIR/$2.out" "Z:$DIR/$2.err" "Z:$DIR/$2.codigo" \
        >/dev/null 2>&1 || true
    CODIGO=$(cat "$DIR/$2.codigo" 2>/dev/null || echo -2)
}

# The places of shortcuts: each user's desktop and start menu (the Public user's desktop is every
# user's), and the start menu of every user.
lugares() {
    local usuario
    for usuario in "$C/users"/*/; do
        printf '%s\n' "${usuario}Desktop" "${usuario}AppData/Roaming/Microsoft/Windows/Start Menu"
    done
    printf '%s\n' "$C/ProgramData/Microsoft/Windows/Start Menu"
}

# The shortcuts of Abisora, one per line, as "Desktop/<name>" or "Start Menu/<path>".
vinculos() {
    local lugar
    while IFS= read -r lugar; do
        [ -d "$lugar" ] || continue
        find -L "$lugar" \( -name '*Abisora*.lnk' -o -name 'KVT - Abisora' \) -printf "$(basename "$lugar")/%P\n" 2>/dev/null
    done < <(lugares) | sort
}

ini() { # $1 file, $2 section: the SCRNSAVE.EXE of that section
    tr -d '\r' <"$C/windows/$1" 2>/dev/null | awk -v s="[$2]" '
        /^\[/ { dentro = (tolower($0) == s) } dentro && tolower($0) ~ /^scrnsave\.exe=/ { sub(/^[^=]*=/, ""); print }'
}

limpiar() {
    printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Control Panel\Desktop]' '"SCRNSAVE.EXE"=-' '' \
        '[HKEY_USERS\.DEFAULT\Control Panel\Desktop]' '"SCRNSAVE.EXE"=-' '' \
        '[-HKEY_LOCAL_MACHINE\Software\KVT\Abisora - Screen Saver]' '' \
        '[-HKEY_CURRENT_USER\Software\KVT\Abisora - Screen Saver]' '' "[-$ENTRADA]" '' >"$DIR/limpiar.reg"
    "$WINE" regedit /s "Z:$DIR/limpiar.reg" >/dev/null 2>&1 || true
    rm -f "$SISTEMA/Abisora.scr" "$DESINSTALADOR"
    rm -rf "$C/Archivos de programa/Abisora  Instalación Ωmega"
    for archivo in "$C/windows/system.ini" "$C/windows/win.ini"; do
        [ -f "$archivo" ] && sed -i '/^SCRNSAVE.EXE=/Id' "$archivo"
    done
    vinculos | while IFS= read -r v; do
        lugares | while IFS= read -r lugar; do
            rm -rf "$(dirname "$lugar")/$v"
        done
    done
    "$WINESERVER" -w 2>/dev/null || true
}

# --- Usage and unknown switches -----------------------------------------------------------------
limpiar
for ayuda in '/?' '--help'; do
    correr "$INSTALADOR $ayuda" ayuda
    if [ "$CODIGO" -eq 0 ] && grep -q '/DESINSTALAR' "$DIR/ayuda.out" && grep -q '/D=carpeta' "$DIR/ayuda.out"; then
        ok "$ayuda prints the usage and ends with 0"
    else
        fallo "$ayuda: exit $CODIGO, output: $(head -c 200 "$DIR/ayuda.out")"
    fi
done
correr "$INSTALADOR /S /X" desconocida
if [ "$CODIGO" -eq 2 ] && grep -q 'Opción desconocida: /X' "$DIR/desconocida.err" && grep -q '/DESINSTALAR' "$DIR/desconocida.err"; then
    ok "an unknown switch: the usage on standard error, exit status 2"
else
    fallo "unknown switch: exit $CODIGO, error: $(head -c 200 "$DIR/desconocida.err")"
fi
[ -z "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" ] || fallo "an unknown switch installed something"

# --- A silent install into a folder that cannot be made -----------------------------------------
find "$C/users" -path '*Temp/Abisora-Instalador.log' -delete 2>/dev/null || true
correr "$INSTALADOR /S /D=Z:\\proc\\no se puede" imposible
registro_tmp=$(find "$C/users" -path '*Temp/Abisora-Instalador.log' 2>/dev/null | head -n1)
if [ "$CODIGO" -eq 1 ] && grep -q 'crear la carpeta' "$DIR/imposible.err" && [ -n "$registro_tmp" ] &&
    grep -q 'crear la carpeta' "$registro_tmp"; then
    ok "a folder that cannot be made: exit status 1, the reason on standard error and in the log"
else
    fallo "a folder that cannot be made: exit $CODIGO, error: $(head -c 300 "$DIR/imposible.err")"
fi
[ -z "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" ] || fallo "a failed silent install activated the screen saver"
[ -z "$(entrada DisplayName)" ] || fallo "a failed silent install made an Installed apps entry"
[ -z "$(vinculos)" ] || fallo "a failed silent install made shortcuts"

# --- The silent install ----------------------------------------------------------------------------
# An older installation kept the removal's program in the files folder.
mkdir -p "$CARPETA"
printf 'de una instalacion anterior' >"$CARPETA/Instalador.exe"
correr "$INSTALADOR /S /ICONOS=escritorio,programas /D=$PADRE_WIN" instalar
if [ "$CODIGO" -eq 0 ] && [ ! -s "$DIR/instalar.err" ]; then
    ok "silent install: exit status 0, nothing on standard error"
else
    fallo "silent install: exit $CODIGO, error: $(head -c 300 "$DIR/instalar.err")"
fi
for archivo in Abisora.scr Halvex.exe Leeme.txt; do
    cmp -s "$CARPETA/$archivo" "$ORIGEN/$archivo" || fallo "silent install: $archivo is not in $CARPETA_WIN"
done
cmp -s "$DESINSTALADOR" "$ORIGEN/Instalador.exe" || fallo "silent install: no removal program in the system folder"
[ ! -e "$CARPETA/Instalador.exe" ] || fallo "silent install: the older Instalador.exe is still in the files folder"
grep -q 'quedó instalado' "$CARPETA/Instalador.log" 2>/dev/null || fallo "silent install: no log in the folder"
iguales "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" 'C:\windows\system32\Abisora.scr' ||
    fallo "silent install: the screen saver is not the active one"
# The Installed apps entry.
declare -A esperado=(
    [DisplayName]='Abisora' [Publisher]='KVT' [DisplayVersion]="$(basename "$zip" -win64.zip | sed 's/^Abisora-//')"
    [InstallLocation]="$CARPETA_WIN" [DisplayIcon]="$CARPETA_WIN\\Abisora.scr,0"
    [UninstallString]="\"$DESINSTALADOR_WIN\" /DESINSTALAR /D=$CARPETA_WIN"
    [QuietUninstallString]="\"$DESINSTALADOR_WIN\" /DESINSTALAR /S /D=$CARPETA_WIN"
    [NoModify]='dword:00000001' [NoRepair]='dword:00000001')
for nombre in "${!esperado[@]}"; do
    valor=$(entrada "$nombre")
    [ "$valor" = "${esperado[$nombre]}" ] || fallo "Installed apps entry: $nombre is '$valor', not '${esperado[$nombre]}'"
done
tamano=$(entrada EstimatedSize)
[ $((16#${tamano#dword:})) -gt 1000 ] 2>/dev/null || fallo "Installed apps entry: EstimatedSize is '$tamano'"
# The shortcuts of the two blocks asked for, each read back and leading to a file that is there.
esperados="Desktop/Abisora.lnk
Desktop/Actualizar Abisora.lnk
Desktop/Leeme del Abisora.lnk
Start Menu/Programs/KVT - Abisora
Start Menu/Programs/KVT - Abisora/Abisora.lnk
Start Menu/Programs/KVT - Abisora/Actualizar Abisora.lnk
Start Menu/Programs/KVT - Abisora/Leeme del Abisora.lnk"
[ "$(vinculos)" = "$esperados" ] || fallo "silent install: shortcuts $(vinculos | tr '\n' ';')"
# In the places every user sees: the Public user's desktop and the start menu of every user.
for v in "users/Public/Desktop/Abisora.lnk" "ProgramData/Microsoft/Windows/Start Menu/Programs/KVT - Abisora/Abisora.lnk"; do
    [ -f "$C/$v" ] || fallo "silent install: no shortcut C:/$v for every user"
done
while IFS= read -r v; do
    [ "${v%.lnk}" != "$v" ] || continue
    archivo=""
    while IFS= read -r lugar; do
        [ -f "$(dirname "$lugar")/$v" ] && archivo="$(dirname "$lugar")/$v"
    done < <(lugares)
    case "$v" in
        *Actualizar*) destino="$CARPETA_WIN\\Halvex.exe" ;;
        *Leeme*) destino="$CARPETA_WIN\\Leeme.txt" ;;
        *) destino='C:\windows\system32\Abisora.scr' ;;
    esac
    rm -f "$DIR/vinculo.txt"
    "$WINE" "$BIN/sonda.exe" vinculo "Z:$archivo" "Z:$DIR/vinculo.txt" 2>/dev/null || true
    leido=$(tr -d '\r' <"$DIR/vinculo.txt" 2>/dev/null || true)
    if iguales "$leido" "$destino"$'\n'existe; then
        ok "$v leads to $destino, which is there"
    else
        fallo "$v leads to '$leido', not to '$destino'"
    fi
done < <(vinculos)
# Every other user gets the screen saver at their next sign-in: Active Setup's command, run as Windows
# runs it then, sets it in the user's own settings.
ACTIVE_SETUP='HKLM\Software\Microsoft\Active Setup\Installed Components'
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE /d 'C:\windows\system32\otro.scr' /f >/dev/null 2>&1
for componente in Abisora.ScreenSaveActive Abisora.SCRNSAVE.EXE; do
    orden=$(consultar "$ACTIVE_SETUP\\$componente" StubPath)
    [ "$(consultar "$ACTIVE_SETUP\\$componente" IsInstalled)" = 0x1 ] && [ -n "$orden" ] ||
        fallo "silent install: no Active Setup entry $componente"
    correr "$orden" usuario
    [ "$CODIGO" -eq 0 ] || fallo "Active Setup $componente: '$orden' ended with $CODIGO"
done
iguales "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" 'C:\windows\system32\Abisora.scr' &&
    ok "Active Setup's commands make Abisora the signing-in user's screen saver" ||
    fallo "Active Setup's commands left SCRNSAVE.EXE '$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)'"

# --- The quiet uninstall, while a file is held open --------------------------------------------------
# The user chose another screen saver since for the default user and in system.ini's [boot] section:
# those stay.
"$WINE" reg add 'HKU\.DEFAULT\Control Panel\Desktop' /v SCRNSAVE.EXE /d 'C:\windows\system32\otro.scr' /f >/dev/null 2>&1
sed -i 's/^SCRNSAVE.EXE=.*$/SCRNSAVE.EXE=C:\\windows\\system32\\otro.scr/I' "$C/windows/system.ini"
awk '{l=$0; sub(/\r$/, "", l)} /^\[/{s=tolower(l)} s=="[root]" && tolower($0) ~ /^scrnsave/ {print "SCRNSAVE.EXE=C:\\windows\\system32\\Abisora.scr\r"; next} {print}' \
    "$C/windows/system.ini" >"$DIR/system.ini" && cp "$DIR/system.ini" "$C/windows/system.ini"
"$WINESERVER" -w 2>/dev/null || true
mudo=$(entrada QuietUninstallString)
rm -f "$DIR/retenido"
"$WINE" "$BIN/sonda.exe" retener "Z:$CARPETA/Halvex.exe" "Z:$DIR/retenido" &
retenedor=$!
for _ in $(seq 100); do [ -s "$DIR/retenido" ] && break; sleep 0.1; done
correr "$mudo" retenido
kill "$retenedor" 2>/dev/null || true
wait "$retenedor" 2>/dev/null || true
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w 2>/dev/null || true
if [ "$CODIGO" -eq 1 ] && grep -q 'Halvex.exe' "$DIR/retenido.err" && grep -q 'Halvex.exe' "$CARPETA/Instalador.log" &&
    [ -f "$DESINSTALADOR" ] && [ -n "$(entrada QuietUninstallString)" ] && [ ! -e "$CARPETA/Abisora.scr" ]; then
    ok "removal with Halvex.exe in use: exit status 1, Halvex.exe named, the rest removed, the entry kept"
else
    fallo "removal with Halvex.exe in use: exit $CODIGO, error: $(head -c 300 "$DIR/retenido.err")"
fi

correr "$mudo" quitar
if [ "$CODIGO" -eq 0 ]; then
    ok "the quiet uninstall run again: exit status 0"
else
    fallo "the quiet uninstall run again: exit $CODIGO, error: $(head -c 300 "$DIR/quitar.err")"
fi
[ ! -e "$CARPETA" ] || fallo "removal left $CARPETA: $(ls -A "$CARPETA" | tr '\n' ' ')"
[ ! -e "$SISTEMA/Abisora.scr" ] || fallo "removal left Abisora.scr in the system folder"
[ ! -e "$DESINSTALADOR" ] || fallo "removal left its own program in the system folder"
[ -z "$(vinculos)" ] || fallo "removal left shortcuts: $(vinculos | tr '\n' ';')"
[ -z "$(entrada DisplayName)" ] || fallo "removal left the Installed apps entry"
for componente in Abisora.ScreenSaveActive Abisora.SCRNSAVE.EXE; do
    "$WINE" reg query "$ACTIVE_SETUP\\$componente" >/dev/null 2>&1 && fallo "removal left Active Setup's $componente"
done
[ -z "$(consultar "$CLAVE_MAQUINA" DirectorioArchivos)" ] || fallo "removal left $CLAVE_MAQUINA"
"$WINE" reg query "$CLAVE_USUARIO" >/dev/null 2>&1 && fallo "removal left $CLAVE_USUARIO"
[ -z "$(consultar 'HKCU\Control Panel\Desktop' SCRNSAVE.EXE)" ] || fallo "removal left HKCU SCRNSAVE.EXE"
[ "$(consultar 'HKCU\Control Panel\Desktop' ScreenSaveActive)" = 0 ] || fallo "removal left HKCU ScreenSaveActive on"
iguales "$(consultar 'HKU\.DEFAULT\Control Panel\Desktop' SCRNSAVE.EXE)" 'C:\windows\system32\otro.scr' ||
    fallo "removal touched the default user's other screen saver"
iguales "$(ini system.ini boot)" 'C:\windows\system32\otro.scr' || fallo "removal touched system.ini [boot]: '$(ini system.ini boot)'"
[ -z "$(ini system.ini root)" ] || fallo "removal left system.ini [root]"
[ -z "$(ini win.ini boot)$(ini win.ini root)" ] || fallo "removal left win.ini's SCRNSAVE.EXE"
[ "$fallos" -eq 0 ] && ok "removal: files, shortcuts, registry, system.ini and win.ini as expected; the other screen saver kept"

# --- A removal over nothing installed --------------------------------------------------------------
correr "$INSTALADOR /DESINSTALAR /S /D=$CARPETA_WIN" otra_vez
[ "$CODIGO" -eq 0 ] && ok "a removal over nothing installed: exit status 0" ||
    fallo "a removal over nothing installed: exit $CODIGO, error: $(head -c 300 "$DIR/otra_vez.err")"

# --- The interactive removal ---------------------------------------------------------------------------
limpiar
correr "$INSTALADOR /S /D=$PADRE_WIN" reinstalar
[ "$CODIGO" -eq 0 ] || fallo "silent reinstall: exit $CODIGO"
comando=$(entrada UninstallString)
iniciar_xvfb
trap 'parar_xvfb' EXIT
correr "$comando" interactiva &
desinstalador=$!
for titulo_esperado in pregunta resultado; do
    ventana=""
    for _ in $(seq 150); do
        ventana=$(xdotool search --name '^Abisora   -  Instalador$' 2>/dev/null | head -n1 || true)
        [ -n "$ventana" ] && break
        sleep 0.2
    done
    [ -n "$ventana" ] || { fallo "interactive removal: no $titulo_esperado window"; break; }
    sleep 1
    import -window "$ventana" "$DIR/$titulo_esperado.png" 2>/dev/null || true
    # A click in the box's corner gives it the keyboard; Enter presses its default button ("Sí", then
    # "OK").
    xdotool mousemove --window "$ventana" 8 8 click 1 2>/dev/null || true
    sleep 0.5
    xdotool key Return 2>/dev/null || true
    for _ in $(seq 50); do xdotool search --name '^Abisora   -  Instalador$' >/dev/null 2>&1 || break; sleep 0.2; done
done
wait "$desinstalador" || true
CODIGO=$(cat "$DIR/interactiva.codigo" 2>/dev/null || echo -2)
if [ "$CODIGO" -eq 0 ] && [ ! -e "$CARPETA" ] && [ -z "$(entrada DisplayName)" ] && [ -z "$(vinculos)" ]; then
    ok "interactive removal: asked, removed everything, exit status 0"
else
    fallo "interactive removal: exit $CODIGO, folder $(ls "$CARPETA" 2>&1 | head -c 100)"
fi
parar_xvfb
trap - EXIT
limpiar
echo "desatendida: $(($(date +%s) - inicio)) s"

[ "$fallos" -eq 0 ] || { echo "$fallos checks of the unattended installation and removal failed" >&2; exit 1; }

#!/usr/bin/env bash
# Makes a files folder for measuring the show: the pages and pictures of sample/site with a catalogue
# that lists every page, and settings folders beside it ("<folder>-config") whose machine scope names
# the folder and whose user scope holds VelocMov (default 10), no sound start-up wait and no downloads.
#
#   bench/carpeta_demo.sh folder [VelocMov]
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
demo=$1
velocidad=${2:-10}
if [[ ! -f "$demo/Abisora.ini" ]]; then
    mkdir -p "$demo"
    cp -r "$raiz/sample/site/." "$demo/"
    {
        ultimo=0
        while IFS= read -r pagina; do
            nombre=$(basename "$pagina")
            numero=$(sed 's/[^0-9]//g' <<<"$nombre")
            numero=$((10#$numero))
            ((numero > ultimo)) && ultimo=$numero
            relativa=${pagina#"$demo"}
            printf '[Tesvo_%03d]\r\nNombre=Tesvo %d\r\nArchivoHTML=%s\r\n' "$numero" "$numero" "${relativa//\//\\}"
        done < <(find "$demo/htmtesvo" -name 'tesvo*.htm' | sort)
        printf '[Principal]\r\nUltimo_Tesvo_Cacheado=%d\r\n' "$ultimo"
    } >"$demo/Abisora.ini"
fi
config="$demo-config"
mkdir -p "$config/usuario/KVT" "$config/maquina/KVT" "$config/runtime"
chmod 700 "$config/runtime"
printf '[General]\nDirectorioArchivos=%s\n' "$demo" >"$config/maquina/KVT/Abisora - Screen Saver.conf"
printf '[General]\nVelocMov=%s\nDLArchivos=FALSE\n' "$velocidad" >"$config/usuario/KVT/Abisora - Screen Saver.conf"
echo "$demo"

#!/usr/bin/env bash
# Runs every case of the Windows test program in one Wine process, offscreen, with the project's site
# server on 127.0.0.1 serving the sample site with faults on some paths.
#   unidades.sh <test_windows.exe> [gtest arguments]
source "$(dirname "$0")/wine.sh"
programa=$1
shift
iniciar_sitio "$ABISORA_FUENTES/sample/site" /fototesv/ballena.jpg=500 /fototesv/cangrejo.jpg=detenida \
    /fototesv/payaso.jpg=amedias /fototesv/delfin.jpg=cortada
trap parar_sitio EXIT
export WINEABISORA_SITIO=$SITIO WINEQT_QPA_PLATFORM=offscreen WINEQT_FORCE_STDERR_LOGGING=1
"$WINE" "$programa" "$@"

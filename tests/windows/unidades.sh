#!/usr/bin/env bash
# Runs every case of a Windows test program in one Wine process, offscreen, with the project's site
# server on 127.0.0.1 serving the sample site with faults on some paths (ABISORA_SITIO), and the
# control server that makes site servers for the downloader's tests (ABISORA_CONTROL).
#   unidades.sh <test program .exe> [gtest arguments]
source "$(dirname "$0")/wine.sh"
programa=$1
shift
iniciar_sitio "$ABISORA_FUENTES/sample/site" /fototesv/ballena.jpg=500 /fototesv/cangrejo.jpg=detenida \
    /fototesv/payaso.jpg=amedias /fototesv/delfin.jpg=cortada
sitio=$SITIO entrada_sitio=$ENTRADA_SITIO
iniciar_sitio --control
iniciar_xvfb
trap 'parar_sitio; exec {entrada_sitio}>&-; parar_xvfb' EXIT
# Wine hands the environment on to the Windows process.
export ABISORA_SITIO=$sitio ABISORA_CONTROL=$SITIO QT_QPA_PLATFORM=offscreen WINEQT_QPA_PLATFORM=offscreen
"$WINE" "$programa" "$@"

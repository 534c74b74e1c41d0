#!/usr/bin/env bash
# Makes every picture of the sample tesvo site: the photos (JPEG), the second pictures inside the texts
# (GIF) and the shared backgrounds. The pictures are drawn from fixed seeds, so running the script again
# gives the same files. Needs ImageMagick (convert).
set -euo pipefail
mkdir -p "$(dirname "$0")/site"
cd "$(dirname "$0")/site"

FOTOS=fototesv
PAG1=htmtesvo/indetes1-10
PAG2=htmtesvo/indetes11-20
PAG3=htmtesvo/indetes21-30
INDEC=htmtesvo/indec21-30
FONDOS=htmtesvo/fondos
mkdir -p "$FOTOS" "$PAG1" "$PAG2" "$PAG3" "$INDEC" "$FONDOS"

# foto FILE SEED DEEP-COLOUR LIGHT-COLOUR DRAWING...: a 240 x 180 underwater scene with a drawing on it.
foto() {
    local archivo=$1 semilla=$2 hondo=$3 claro=$4
    shift 4
    convert -size 240x180 -seed "$semilla" plasma:grey40-grey60 -colorspace gray -blur 0x4 -auto-level -colorspace sRGB -type TrueColor \
        \( -size 240x180 gradient:white-grey35 \) -compose multiply -composite -type TrueColor \
        +level-colors "$hondo,$claro" -stroke none "$@" -strip -quality 85 "$archivo"
}

# dibujo FILE SEED SIZE DRAWING...: a small GIF picture on a plain light sea colour.
dibujo() {
    local archivo=$1 semilla=$2 tamano=$3
    shift 3
    convert -size "$tamano" -seed "$semilla" plasma:grey40-grey60 -colorspace gray -blur 0x2 -auto-level -colorspace sRGB -type TrueColor \
        +level-colors "#a8d8ec,#e0f4fa" -stroke none "$@" \
        -colors 32 -strip "$archivo"
}

foto "$FOTOS/pulpo.jpg" 11 "#06304f" "#3a8fb8" \
    -fill "#c8643c" -draw "ellipse 120 60 34 30 0 360" \
    -stroke "#c8643c" -strokewidth 7 -fill none \
    -draw "bezier 100,80 80,120 60,110 40,140" -draw "bezier 110,85 100,130 90,140 80,165" \
    -draw "bezier 125,88 125,130 130,150 120,170" -draw "bezier 138,85 150,125 165,140 170,165" \
    -draw "bezier 145,78 175,110 195,105 215,130" -draw "bezier 95,72 65,90 45,80 25,100" \
    -stroke none -fill white -draw "circle 108,58 108,51" -draw "circle 132,58 132,51" \
    -fill black -draw "circle 108,59 108,55" -draw "circle 132,59 132,55"
foto "$FOTOS/caballito.jpg" 12 "#0c3b2e" "#5fb59a" \
    -fill "#e8b23a" -draw "ellipse 120 50 16 12 0 360" -draw "ellipse 140 52 14 5 0 360" \
    -draw "ellipse 116 95 20 38 0 360" \
    -stroke "#e8b23a" -strokewidth 9 -fill none -draw "bezier 112,130 110,160 135,165 130,145"
foto "$PAG1/medusa.jpg" 13 "#120a3a" "#4a5fb0" \
    -fill "#f0b8e0c0" -draw "ellipse 120 70 50 34 180 360" \
    -stroke "#f0b8e0" -strokewidth 3 -fill none \
    -draw "bezier 80,72 75,110 90,130 80,170" -draw "bezier 100,72 105,110 95,140 105,175" \
    -draw "bezier 120,72 115,115 130,140 120,178" -draw "bezier 140,72 145,110 135,140 145,172" \
    -draw "bezier 160,72 165,105 150,130 160,165"
foto "$FOTOS/posidonia.jpg" 14 "#0b3320" "#6fb98a" \
    -stroke "#2f7a3a" -strokewidth 6 -fill none \
    -draw "bezier 30,180 35,120 20,80 40,30" -draw "bezier 60,180 70,110 55,70 75,20" \
    -draw "bezier 95,180 90,120 110,80 100,35" -draw "bezier 130,180 140,130 125,90 145,25" \
    -draw "bezier 165,180 160,110 180,70 170,30" -draw "bezier 200,180 210,120 195,80 215,40"
foto "$FOTOS/mero.jpg" 15 "#1c2a33" "#6a8fa0" \
    -fill "#6b4a32" -draw "ellipse 115 95 70 38 0 360" -draw "polygon 180,95 225,65 225,125" \
    -fill "#e8d8b0" -draw "circle 70,85 70,78" -fill black -draw "circle 70,85 70,82" \
    -fill "#4a3222" -draw "ellipse 90 110 8 5 0 360" -draw "ellipse 130 80 10 6 0 360" -draw "ellipse 150 110 9 5 0 360"
foto "$FOTOS/coral.jpg" 16 "#0a3a55" "#58b8d0" \
    -fill "#e86a5a" -draw "ellipse 60 150 40 30 180 360" -fill "#f2a03c" -draw "ellipse 170 155 50 26 180 360" \
    -stroke "#d84a7a" -strokewidth 8 -fill none -draw "bezier 110,180 100,120 80,100 70,70" \
    -draw "bezier 110,180 120,120 145,100 150,60" -draw "bezier 110,150 112,110 112,90 110,50"
foto "$FOTOS/tortuga.jpg" 17 "#083850" "#5ab0d8" \
    -fill "#6a7a3a" -draw "ellipse 120 90 55 38 0 360" -fill "#8a9a4a" -draw "ellipse 185 85 18 13 0 360" \
    -draw "ellipse 90 50 26 10 -30 360" -draw "ellipse 150 50 26 10 30 360" \
    -draw "ellipse 85 128 20 8 30 360" -draw "ellipse 155 130 20 8 -30 360" \
    -fill "#4a5a2a" -draw "polygon 100,70 140,70 155,95 120,118 85,95"
foto "$FOTOS/payaso.jpg" 18 "#2a1a40" "#7a6ab8" \
    -fill "#b05aa0" -draw "circle 60,150 60,110" -draw "circle 180,160 180,125" \
    -fill "#f07818" -draw "ellipse 120 80 45 25 0 360" -draw "polygon 160,80 190,60 190,100" \
    -fill white -draw "rectangle 95,57 103,103" -draw "rectangle 130,60 137,100"
foto "$FOTOS/mareas.jpg" 19 "#0a2a4a" "#8ac0e0" \
    -fill "#f0f0d8" -draw "circle 190,35 190,15" -fill "#d8c090" -draw "polygon 0,180 0,140 240,120 240,180" \
    -fill "#1a5a8a90" -draw "polygon 0,150 60,140 120,148 180,135 240,142 240,180 0,180"
foto "$FOTOS/tiburon.jpg" 20 "#052a45" "#4a9ac8" \
    -fill "#3a4a5a" -draw "ellipse 115 95 85 28 0 360" -draw "polygon 190,95 235,60 230,130" \
    -draw "polygon 110,70 125,40 140,72" \
    -fill "#e8ecf0" -draw "circle 60,90 60,87" -draw "circle 100,100 100,97" -draw "circle 130,88 130,85" \
    -draw "circle 150,105 150,102" -draw "circle 80,110 80,107" -draw "ellipse 38 100 12 4 0 360"
foto "$FOTOS/estrella.jpg" 21 "#0a3a50" "#c8b890" \
    -fill "#d8602a" -draw "polygon 120,40 135,80 178,82 143,106 156,148 120,122 84,148 97,106 62,82 105,80"
foto "$FOTOS/erizo.jpg" 22 "#183040" "#8a9ab0" \
    -stroke "#2a1040" -strokewidth 3 \
    -draw "line 120,100 60,60" -draw "line 120,100 180,55" -draw "line 120,100 50,110" \
    -draw "line 120,100 190,120" -draw "line 120,100 120,30" -draw "line 120,100 80,160" \
    -draw "line 120,100 165,165" -draw "line 120,100 90,40" -draw "line 120,100 150,35" \
    -stroke none -fill "#3a1a5a" -draw "circle 120,100 120,70"
foto "$FOTOS/delfin.jpg" 23 "#0a3a6a" "#6ab8e8" \
    -fill "#7a8a9a" -draw "ellipse 115 85 75 24 -10 360" -draw "polygon 180,70 225,45 215,95" \
    -draw "polygon 105,65 120,35 130,68" -draw "ellipse 35 98 18 6 -10 360" \
    -fill "#c8d0d8" -draw "ellipse 110 98 55 9 -10 360"
foto "$FOTOS/morena.jpg" 24 "#1a2a20" "#6a8a60" \
    -fill "#5a6a2a" -draw "polygon 0,180 0,90 60,80 100,130 150,150 240,150 240,180" \
    -stroke "#8a9a3a" -strokewidth 18 -fill none -draw "bezier 60,110 100,60 140,120 200,70" \
    -stroke none -fill white -draw "circle 196,64 196,60" -fill black -draw "circle 196,64 196,62"
foto "$FOTOS/plancton.jpg" 25 "#021a30" "#2a6a8a" \
    -fill "#a8f0d8" -draw "circle 40,40 40,37" -draw "circle 80,120 80,116" -draw "circle 150,60 150,57" \
    -draw "circle 200,140 200,136" -draw "circle 120,90 120,84" -draw "circle 60,160 60,158" \
    -draw "circle 190,30 190,28" -draw "circle 170,100 170,97" -draw "circle 100,30 100,28" \
    -fill "#f0e8a8" -draw "ellipse 130 140 10 4 30 360" -draw "ellipse 30 90 8 3 -20 360"
foto "$FOTOS/calamar.jpg" 26 "#02060f" "#1a2a4a" \
    -fill "#a83a3a" -draw "polygon 40,60 160,70 160,110 40,120 20,90" \
    -stroke "#a83a3a" -strokewidth 4 -fill none \
    -draw "bezier 160,75 190,60 210,70 235,50" -draw "bezier 160,85 195,85 215,95 238,90" \
    -draw "bezier 160,95 195,110 215,120 235,135" -draw "bezier 160,105 185,130 200,150 220,170" \
    -stroke none -fill "#f0f0f0" -draw "circle 140,80 140,72" -fill black -draw "circle 140,80 140,76"
foto "$FOTOS/nudibranquio.jpg" 27 "#2a1a30" "#8a6aa0" \
    -fill "#3050d0" -draw "ellipse 120 110 75 20 0 360" -fill "#f0c020" -draw "ellipse 120 108 60 6 0 360" \
    -fill "#f08020" -draw "circle 70,90 70,82" -draw "circle 90,88 90,80" -draw "circle 110,87 110,79" \
    -draw "circle 130,87 130,79" -draw "circle 150,88 150,80" -draw "circle 170,90 170,82"
foto "$FOTOS/globo.jpg" 28 "#0a3040" "#7ab0c0" \
    -fill "#d8c070" -draw "circle 120,90 120,40" -draw "polygon 168,90 205,65 205,115" \
    -stroke "#8a6a30" -strokewidth 2 \
    -draw "line 90,55 84,45" -draw "line 110,45 108,34" -draw "line 130,45 132,34" -draw "line 150,55 156,45" \
    -draw "line 80,90 68,90" -draw "line 90,125 84,135" -draw "line 120,140 120,152" -draw "line 150,125 156,135" \
    -stroke none -fill white -draw "circle 95,80 95,72" -fill black -draw "circle 95,80 95,76"
foto "$FOTOS/ballena.jpg" 29 "#021f3a" "#3a7ab0" \
    -fill "#2a3a4a" -draw "ellipse 110 100 90 30 -5 360" -draw "polygon 190,90 230,60 235,120" \
    -draw "ellipse 95 125 35 7 25 360" \
    -fill "#c8d0d8" -draw "ellipse 100 115 60 10 -5 360"
foto "$FOTOS/arrecife.jpg" 30 "#010818" "#0a2040" \
    -fill "#40f0c0" -draw "circle 50,60 50,57" -draw "circle 180,40 180,38" -draw "circle 120,120 120,116" \
    -draw "circle 200,110 200,108" -draw "circle 80,150 80,148" \
    -fill "#2a3a5a" -draw "polygon 0,180 30,140 70,150 110,130 160,150 200,135 240,150 240,180"
foto "$FOTOS/manta.jpg" 31 "#06304a" "#5aa8d0" \
    -fill "#1a2a3a" -draw "polygon 120,60 230,100 150,110 120,130 90,110 10,100" \
    -stroke "#1a2a3a" -strokewidth 3 -draw "line 120,125 120,175" \
    -stroke none -fill "#e8ecf0" -draw "ellipse 120 102 22 8 0 360"
foto "$INDEC/luna.jpg" 32 "#0a3050" "#9ac8e0" \
    -fill "#9aa0a8" -draw "ellipse 110 90 60 55 0 360" -draw "polygon 90,40 110,5 125,40" \
    -draw "polygon 90,140 110,175 125,140" -fill "#7a8088" -draw "ellipse 170 90 12 50 0 360" \
    -fill white -draw "circle 75,80 75,73" -fill black -draw "circle 75,80 75,77"
foto "$FOTOS/cangrejo.jpg" 33 "#3a3020" "#c8b088" \
    -fill "#e0d0b0" -draw "ellipse 130 100 45 38 0 360" -fill "#c8b090" -draw "ellipse 130 100 25 20 0 360" \
    -fill "#c84a2a" -draw "ellipse 78 118 20 14 0 360" -draw "circle 60,95 60,85" \
    -stroke "#c84a2a" -strokewidth 4 -draw "line 70,125 45,150" -draw "line 80,128 65,160"

# Second pictures, inside the texts.
dibujo "$PAG1/caballito2.gif" 41 100x120 \
    -fill "#d89a2a" -draw "ellipse 50 28 11 8 0 360" -draw "ellipse 46 68 14 28 0 360" \
    -stroke "#d89a2a" -strokewidth 6 -fill none -draw "bezier 44,94 42,112 62,114 58,100"
dibujo "$PAG1/anemona.gif" 42 120x100 \
    -fill "#b05aa0" -draw "ellipse 60 85 35 15 0 360" \
    -stroke "#d07ac0" -strokewidth 5 -fill none \
    -draw "bezier 35,80 25,50 30,30 20,15" -draw "bezier 50,78 45,45 55,30 45,10" \
    -draw "bezier 70,78 75,45 65,30 75,10" -draw "bezier 85,80 95,50 90,30 100,15"
dibujo "$FOTOS/coral2.gif" 43 120x100 \
    -stroke "#e05a4a" -strokewidth 6 -fill none -draw "bezier 60,100 55,70 35,55 25,30" \
    -draw "bezier 60,100 65,65 85,50 95,25" -draw "bezier 60,80 60,60 62,40 60,15"
dibujo "$PAG2/krill.gif" 44 120x60 \
    -fill "#e87a5a" -draw "ellipse 60 30 40 9 0 360" -stroke "#e87a5a" -strokewidth 2 \
    -draw "line 22,28 5,10" -draw "line 22,30 4,22" -draw "line 50,38 46,52" -draw "line 62,38 60,54" -draw "line 74,38 74,53"
dibujo "$PAG2/estrella2.gif" 45 100x100 \
    -fill "#e0701a" -draw "polygon 50,10 60,38 90,40 66,58 75,88 50,70 25,88 34,58 10,40 40,38"
dibujo "$PAG3/cascara.gif" 46 100x90 \
    -fill "#e8d8b8" -draw "ellipse 50 50 38 30 0 360" -fill "#d0b890" -draw "ellipse 50 50 22 16 0 360" \
    -fill "#b8a070" -draw "ellipse 50 50 9 6 0 360"

# Backgrounds, shared by the pages through the folder "fondos".
# fondo FILE SEED DARK-COLOUR LIGHT-COLOUR BLUR OPTIONS...: a 256 x 256 texture that tiles without seams.
fondo() {
    local archivo=$1 semilla=$2 oscuro=$3 claro=$4 desenfoque=$5
    shift 5
    convert -size 256x256 -seed "$semilla" plasma:grey40-grey60 -colorspace gray -virtual-pixel tile \
        -blur 0x"$desenfoque" -auto-level -colorspace sRGB -type TrueColor +level-colors "$oscuro,$claro" "$@" -strip "$archivo"
}
fondo "$FONDOS/agua.jpg" 51 "#b8e0f2" "#e8f6fc" 6 -quality 80
fondo "$FONDOS/arena.gif" 52 "#e4d4b0" "#f6ecd6" 1 -colors 24
fondo "$FONDOS/noche.jpg" 53 "#06142a" "#1c3658" 5 -quality 80

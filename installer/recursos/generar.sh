#!/usr/bin/env bash
# Makes the installer's pictures with ImageMagick: the background tile of the window (a JPEG of
# 241 x 249 pixels, the picture box of 3615 x 3735 twips) and the window icon. The results are kept in
# the repository; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"

# Deep water: smooth noise that wraps around at the edges (so the tiles meet without seams), coloured
# from dark navy to a muted sea blue, with a few faint bubbles well inside the tile.
convert -size 241x249 -seed 41 xc: +noise Random -virtual-pixel tile -blur 0x14 -auto-level \
    -colorspace gray \( -size 1x256 gradient:'#061a3a-#1d5a8a' \) -clut -colorspace sRGB -type TrueColor \
    -fill none -stroke '#5f95c2' -strokewidth 1 \
    -draw 'circle 40,240 44,240' -draw 'circle 53,231 56,231' -draw 'circle 47,223 49,223' \
    -strip -quality 88 fondo.jpg

# Icon: a bubble over a wave, on a round sea-blue badge.
convert -size 64x64 xc:none \
    -fill '#0b3d6e' -draw 'circle 32,32 32,2' \
    -fill '#2f86c4' -draw 'path "M 4,40 Q 18,30 32,40 T 60,40 L 60,44 Q 46,62 32,62 Q 18,62 4,44 Z"' \
    -fill none -stroke '#e8f6ff' -strokewidth 3 -draw 'circle 30,22 30,12' \
    -stroke '#e8f6ff' -strokewidth 2 -draw 'circle 45,12 45,7' \
    -strip icono.png

#!/usr/bin/env python3
# Packs the programs' PNG icons (resources/iconos/<name>-{16,32,48,256}.png) into the Windows icon files
# platform/windows/<name>.ico that the resource scripts name. Each image is kept as PNG inside the icon
# file. Run again after changing the PNG icons:  tools/windows/iconos.py
import os
import struct

RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
TAMANOS = (16, 32, 48, 256)

def icono(nombre):
    imagenes = []
    for t in TAMANOS:
        with open(os.path.join(RAIZ, 'resources', 'iconos', f'{nombre}-{t}.png'), 'rb') as f:
            imagenes.append((t, f.read()))
    cabecera = struct.pack('<HHH', 0, 1, len(imagenes))
    entradas = b''
    datos = b''
    desplazamiento = 6 + 16 * len(imagenes)
    for t, png in imagenes:
        lado = 0 if t >= 256 else t  # 0 stands for 256
        entradas += struct.pack('<BBBBHHII', lado, lado, 0, 0, 1, 32, len(png), desplazamiento + len(datos))
        datos += png
    with open(os.path.join(RAIZ, 'platform', 'windows', f'{nombre}.ico'), 'wb') as f:
        f.write(cabecera + entradas + datos)

for n in ('abisora', 'halvex', 'instalador'):
    icono(n)

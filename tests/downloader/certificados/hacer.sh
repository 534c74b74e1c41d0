#!/usr/bin/env bash
# Makes the certificates of the HTTPS tests: an authority, and server certificates it signs for
# "localhost" (good for a century), for another host name, and one that expired in 2020; plus a
# certificate for "localhost" that signs itself. Run once; the files are kept beside this script.
set -euo pipefail
cd "$(dirname "$0")"
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -keyout autoridad.key -out autoridad.pem -days 36500 \
    -subj "/O=Pruebas de Abisora/CN=Autoridad de prueba" 2>/dev/null

# The authority's database for "openssl ca", which alone sets any start and end date.
mkdir -p "$trabajo/nuevos"
: >"$trabajo/indice"
echo 01 >"$trabajo/serie"
cat >"$trabajo/ca.cnf" <<CNF
[ca]
default_ca = prueba
[prueba]
database = $trabajo/indice
serial = $trabajo/serie
new_certs_dir = $trabajo/nuevos
certificate = autoridad.pem
private_key = autoridad.key
default_md = sha256
policy = libre
copy_extensions = copy
unique_subject = no
[libre]
commonName = supplied
CNF

firmar() { # name host start end
    openssl req -newkey rsa:2048 -nodes -keyout "$1.key" -out "$trabajo/$1.csr" -subj "/CN=$2" \
        -addext "subjectAltName=DNS:$2" 2>/dev/null
    openssl ca -batch -config "$trabajo/ca.cnf" -in "$trabajo/$1.csr" -out "$1.pem" \
        -startdate "$3" -enddate "$4" -notext 2>/dev/null
}
firmar sitio localhost 20260101000000Z 21251231000000Z
firmar otro otro.example 20260101000000Z 21251231000000Z
firmar vencido localhost 20190101000000Z 20200101000000Z

openssl req -x509 -newkey rsa:2048 -nodes -keyout propio.key -out propio.pem -days 36500 \
    -subj "/CN=localhost" -addext "subjectAltName=DNS:localhost" 2>/dev/null
rm -f autoridad.key

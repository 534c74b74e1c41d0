#!/usr/bin/env bash
# The optional signing of the Windows programs (packaging/firmar_windows.cmake, which the build runs
# when it is given a certificate): a copy of a program signed with a certificate made here verifies
# with osslsigncode against that certificate; with a wrong password signing fails and leaves the
# program as it was; the program as built, unsigned, does not verify.
#   firma.sh <program> <firmar_windows.cmake>
set -euo pipefail
programa=$1
script=$2
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fallos=0
fallo() { echo "FAIL: $*" >&2; fallos=$((fallos + 1)); }
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$T/clave.pem" -out "$T/cert.pem" -days 2 \
    -subj "/CN=KVT prueba de firma" 2>/dev/null
printf 'una clave, con espacios' >"$T/clave.txt"
openssl pkcs12 -export -inkey "$T/clave.pem" -in "$T/cert.pem" -out "$T/cert.pfx" -passout "file:$T/clave.txt"

cp "$programa" "$T/sin_firma.exe"
if osslsigncode verify -CAfile "$T/cert.pem" -in "$T/sin_firma.exe" >/dev/null 2>&1; then
    fallo "the unsigned program verifies"
fi

cp "$programa" "$T/firmado.exe"
cmake -DPROGRAMA="$T/firmado.exe" -DCERTIFICADO="$T/cert.pfx" -DCLAVE_ARCHIVO="$T/clave.txt" -P "$script" ||
    fallo "signing failed"
if salida=$(osslsigncode verify -CAfile "$T/cert.pem" -in "$T/firmado.exe" 2>&1) &&
    grep -q 'Signature verification: ok' <<<"$salida" && grep -q 'KVT prueba de firma' <<<"$salida"; then
    echo "ok: the signed program verifies against the certificate it was signed with"
else
    fallo "the signed program does not verify: $salida"
fi
grep -q 'clave, con espacios' <<<"$salida" && fallo "the password shows in osslsigncode's output"

printf 'otra' >"$T/mala.txt"
cp "$programa" "$T/mala.exe"
if cmake -DPROGRAMA="$T/mala.exe" -DCERTIFICADO="$T/cert.pfx" -DCLAVE_ARCHIVO="$T/mala.txt" -P "$script" \
    >/dev/null 2>&1; then
    fallo "signing with a wrong password succeeded"
fi
cmp -s "$programa" "$T/mala.exe" || fallo "a failed signing changed the program"
[ ! -e "$T/mala.exe.firmado" ] || fallo "a failed signing left its half-signed copy"

[ "$fallos" -eq 0 ] || exit 1
echo "ok: a wrong password fails and leaves the program as it was"

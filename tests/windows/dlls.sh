#!/usr/bin/env bash
# Each program file is self-contained: it imports no DLL of the compiler's runtime, of Qt or of libcurl,
# only Windows' own: the names the system folder of a Wine prefix holds, and the API sets
# (api-ms-win-*), which the loader of Windows resolves to its own DLLs.
#   dlls.sh <objdump> <system folder> <program>...
set -euo pipefail
objdump=$1
sistema=$2
shift 2
fallos=0
for programa in "$@"; do
    antes=$fallos
    while read -r dll; do
        case "${dll,,}" in api-ms-win-*) continue ;; esac
        if [ -z "$(find "$sistema" -maxdepth 1 -iname "$dll" -print -quit)" ]; then
            echo "FAIL: $(basename "$programa") imports $dll, which Windows does not have" >&2
            fallos=$((fallos + 1))
        fi
    done < <("$objdump" -p "$programa" | awk '/DLL Name:/ {print $3}')
    [ "$fallos" -eq "$antes" ] && echo "ok: $(basename "$programa") imports only system DLLs"
done
[ "$fallos" -eq 0 ]

#!/usr/bin/env bash
# Makes the Windows SDK (static Qt 6, GoogleTest and libcurl for x86_64-w64-mingw32, and the
# toolchain file) available in build-windows-sdk/ for the cross-build of the three programs.
#
#   tools/windows-sdk.sh SDK.tar.xz   unpack a prebuilt SDK tarball (quick)
#   tools/windows-sdk.sh              build it from Debian's qt6-base and curl source packages
#                                     (as root; about an hour of CPU on two cores)
#
# Prints the SDK folder on its last line. Nothing is done when the SDK is already there and no
# tarball is given; a tarball given again replaces the SDK only when it is newer than the unpacked one.
set -euo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
SDK=${ABISORA_WINDOWS_SDK:-$RAIZ/build-windows-sdk}
TOOLCHAIN=mingw-w64-x86_64-posix.cmake

sdk_listo() { [ -f "$SDK/$TOOLCHAIN" ] && [ -f "$SDK/lib/cmake/Qt6/Qt6Config.cmake" ]; }

desempaquetar() {
    local tarball=$1
    [ -f "$tarball" ] || { echo "windows-sdk: no such file: $tarball" >&2; exit 1; }
    if sdk_listo && [ "$SDK/.desempaquetado" -nt "$tarball" ]; then
        echo "$SDK"
        return
    fi
    local tmp
    tmp=$(mktemp -d "${SDK}.XXXXXX")
    tar -xJf "$tarball" -C "$tmp"
    # The tarball holds one top folder.
    local dentro
    dentro=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n1)
    [ -f "$dentro/$TOOLCHAIN" ] || { echo "windows-sdk: $tarball holds no $TOOLCHAIN" >&2; rm -rf "$tmp"; exit 1; }
    rm -rf "$SDK"
    mv "$dentro" "$SDK"
    rm -rf "$tmp"
    touch "$SDK/.desempaquetado"
    echo "$SDK"
}

# GoogleTest from Debian's own sources (/usr/src/googletest), with the same toolchain.
construir_gtest() {
    local trabajo=$1
    cmake -S /usr/src/googletest -B "$trabajo/build-gtest" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$SDK/$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$SDK" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
    nice -n 10 cmake --build "$trabajo/build-gtest"
    cmake --install "$trabajo/build-gtest"
}

construir() {
    [ "$(id -u)" = 0 ] || { echo "windows-sdk: building the SDK needs root (apt-get)" >&2; exit 1; }
    local trabajo=${ABISORA_WINDOWS_SDK_WORK:-$RAIZ/build-windows-sdk-work}
    mkdir -p "$trabajo" "$SDK"
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -q --no-install-recommends \
        googletest
    "$RAIZ/tools/windows/build-qt-mingw.sh" "$SDK" "$trabajo/qt"
    "$RAIZ/tools/windows/build-curl-mingw.sh" "$SDK" "$trabajo/curl"
    construir_gtest "$trabajo"
    touch "$SDK/.desempaquetado"
    echo "$SDK"
}

if [ $# -ge 1 ]; then
    desempaquetar "$1"
elif sdk_listo; then
    echo "$SDK"
else
    construir
fi

# Shared by ./run and ./test: installs the Debian packages the project needs when any is missing,
# then configures and builds into build/.
set -euo pipefail

PAQUETES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libcurl4-openssl-dev libsdl2-dev libxcb1-dev libxcb-render0-dev
    libgtest-dev libbenchmark-dev libcpp-httplib-dev
    xvfb xauth x11-utils imagemagick xdotool
    fonts-comic-neue fonts-liberation fonts-dejavu-core
    w3c-sgml-lib desktop-file-utils
    lintian dpkg-dev libglib2.0-bin openbox xscreensaver man-db
    nginx wget
    qt6-wayland qt6-base-private-dev libwayland-dev wayland-protocols plasma-wayland-protocols dbus
)
# The headless compositors of the Wayland tests (tests/wayland), each with the tools its cases use; a
# compositor left out has its cases skipped, with the reason. ABISORA_COMPOSITORES names the ones to
# install: all three by default; the Debian 13 stage takes sway alone (tools/etapa-trixie.sh), since
# kwin and mutter add some 230 packages and their cases run in the Debian 12 stage already.
declare -A PAQUETES_COMPOSITOR=([kwin]="kwin-wayland" [mutter]="mutter" [sway]="sway wtype grim")
for compositor in ${ABISORA_COMPOSITORES-kwin mutter sway}; do
    # shellcheck disable=SC2206 # each entry is a list of package names
    PAQUETES+=(${PAQUETES_COMPOSITOR[$compositor]:?"unknown compositor in ABISORA_COMPOSITORES: $compositor"})
done
unset compositor

instalar_paquetes() {
    local faltan=()
    for p in "${PAQUETES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltan+=("$p")
    done
    [ ${#faltan[@]} -eq 0 ] && return 0
    echo "Installing: ${faltan[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 update -qq || true
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends "${faltan[@]}"
}

compilar() {
    local raiz
    raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    cmake -S "$raiz" -B "$raiz/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$raiz/build" -j "$(nproc)"
}

# The Windows stage of ./test: when the Windows SDK is there (tools/windows-sdk.sh), cross-builds the
# three programs and the Windows tests into build-windows/ and runs those tests under Wine. Without the
# SDK it says so in one line and succeeds.
PAQUETES_WINDOWS=(g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 fonts-wine qt6-base-dev-tools osslsigncode)

etapa_windows() {
    local raiz sdk
    raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    sdk=${ABISORA_WINDOWS_SDK:-$raiz/build-windows-sdk}
    if [ ! -f "$sdk/mingw-w64-x86_64-posix.cmake" ]; then
        echo "Windows build skipped: no Windows SDK in $sdk (enable it with: tools/windows-sdk.sh qt6-mingw-sdk.tar.xz)"
        return 0
    fi
    local guardados=("${PAQUETES[@]}")
    PAQUETES=("${PAQUETES_WINDOWS[@]}")
    instalar_paquetes || true
    PAQUETES=("${guardados[@]}")
    local falta=()
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || falta+=("MinGW-w64 (g++-mingw-w64-x86-64-posix)")
    [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null || falta+=("Wine (wine64)")
    if [ ${#falta[@]} -gt 0 ]; then
        echo "Windows stage cannot run: missing ${falta[*]}" >&2
        return 1
    fi
    echo "Windows stage: cross-building into build-windows/ and testing under Wine"
    cmake -S "$raiz" -B "$raiz/build-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$sdk/mingw-w64-x86_64-posix.cmake" -DCMAKE_PREFIX_PATH="$sdk" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DABISORA_HOST_BIN="$raiz/build/bin" >/dev/null
    nice cmake --build "$raiz/build-windows" -j "$(nproc)"
    # The Windows distribution (Abisora-<version>-win64.zip), which a test installs from.
    (cd "$raiz/build-windows" && cpack -G ZIP >/dev/null)
    (cd "$raiz/build-windows" && ctest --output-on-failure)
}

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
    lintian dpkg-dev libglib2.0-bin openbox
)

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

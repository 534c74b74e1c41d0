#!/usr/bin/env bash
# The Debian 13 ("trixie") stage of ./test: builds a Debian 13 root with debootstrap from Debian's
# packages, installs in it the project's package list (PAQUETES of tools/setup.sh), copies the source
# tree into it and runs ./test there (the Linux build and every Linux test, on a private X server inside
# the root). Exits non-zero on any failure. Needs root (mounts and chroot).
#
# Kept in build-trixie/ between runs (or in ABISORA_TRIXIE_DIR):
#   base.tgz       the packages of the base system (debootstrap --make-tarball), so a new root needs
#                  no download for them;
#   archivos/      the packages that apt fetched into the root, so a new root fetches each only once;
#   raiz/          the root with the packages installed, reused while the package list, the mirror
#                  and this script's recipe are the same, for at most a week;
#   ccache/        the compiler cache of the build inside the root.
# Every run copies the source anew, builds from an empty build folder, and gives the tests a new home
# folder and an empty /tmp.
#
# Settings: ABISORA_TRIXIE_MIRROR (the Debian mirror; default: the one this machine's apt uses),
# ABISORA_TRIXIE_DIR, ABISORA_TRIXIE_COMPOSITORES (see below). Arguments are passed to ctest inside the
# root.
set -euo pipefail

FUENTES=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The compositors of the Wayland tests in the root (ABISORA_TRIXIE_COMPOSITORES, default sway alone:
# Debian 13's sway offers ext-idle-notify-v1, which Debian 12's does not; kwin and mutter are tested in
# the Debian 12 stage). The watcher itself is built in the root whatever the list.
export ABISORA_COMPOSITORES=${ABISORA_TRIXIE_COMPOSITORES-sway}
# shellcheck source=tools/setup.sh
source "$FUENTES/tools/setup.sh"

SUITE=trixie
DIR=${ABISORA_TRIXIE_DIR:-$FUENTES/build-trixie}
RAIZ=$DIR/raiz
# What the stage itself needs: debootstrap on this machine, the compiler cache inside the root.
PAQUETES_ETAPA_TRIXIE=(debootstrap debian-archive-keyring)
PAQUETES_RAIZ_TRIXIE=(ccache)
# Changing how the root is made changes this, so that kept roots are made anew.
RECETA=1
# A kept root older than this many days is made anew (it would miss the release's updates).
DIAS_RAIZ=7

INICIO=$(date +%s)
MONTADOS=()

decir() { echo "trixie stage: $*"; }
fallar() {
    echo "trixie stage FAILED: $*" >&2
    exit 1
}
transcurrido() { echo "$(($(date +%s) - INICIO)) s"; }

# Runs a command up to three times, 20 s apart: the mirror may fail for a moment.
reintentar() {
    local intento
    for intento in 1 2 3; do
        "$@" && return 0
        [ "$intento" -lt 3 ] && decir "'$1' failed (try $intento of 3); trying again in 20 s" >&2 && sleep 20
    done
    return 1
}

# The Debian mirror that this machine's apt uses (the first entry of a Debian suite that is not the
# security one), and its security mirror; deb.debian.org when none is found.
espejos_de_apt() {
    local archivos=()
    [ -f /etc/apt/sources.list ] && archivos+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && archivos+=("$f")
    done
    local entradas=""
    if [ ${#archivos[@]} -gt 0 ]; then
        # One line per entry: URI and suite, from one-line (.list) and deb822 (.sources) files.
        entradas=$(for f in "${archivos[@]}"; do
            case "$f" in
            *.sources)
                awk 'BEGIN { RS = ""; FS = "\n" }
                     {
                         tipo = 0; uris = ""; suites = "";
                         for (i = 1; i <= NF; i++) {
                             if ($i ~ /^Types:.*(^|[ \t])deb([ \t]|$)/) tipo = 1;
                             if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
                             if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[ \t]*/, "", suites) }
                         }
                         if (tipo && uris != "") {
                             split(uris, u, /[ \t]+/); split(suites, s, /[ \t]+/);
                             for (j in s) print u[1], s[j];
                         }
                     }' "$f"
                ;;
            *)
                sed -e 's/\[[^]]*\]//' "$f" | awk '$1 == "deb" { print $2, $3 }'
                ;;
            esac
        done)
    fi
    ESPEJO=$(awk '$1 ~ /\/debian\/?$/ && $2 !~ /-security$/ { print $1; exit }' <<<"$entradas")
    ESPEJO_SEGURIDAD=$(awk '$2 ~ /-security$/ { print $1; exit }' <<<"$entradas")
    ESPEJO=${ESPEJO:-http://deb.debian.org/debian}
    ESPEJO=${ABISORA_TRIXIE_MIRROR:-$ESPEJO}
    ESPEJO=${ESPEJO%/}
    ESPEJO_SEGURIDAD=${ESPEJO_SEGURIDAD%/}
}

montar() {
    local tipo=$1 origen=$2 destino=$3
    mkdir -p "$destino"
    if [ "$tipo" = bind ]; then
        mount --bind "$origen" "$destino"
    else
        mount -t "$tipo" "$origen" "$destino"
    fi
    MONTADOS+=("$destino")
}

# Ends what still runs inside the root (an X server a test left), then unmounts in reverse order.
desmontar() {
    local pid raiz_real
    raiz_real=$(readlink -f "$RAIZ" 2>/dev/null || true)
    if [ -n "$raiz_real" ]; then
        for pid in /proc/[0-9]*; do
            if [ "$(readlink "$pid/root" 2>/dev/null)" = "$raiz_real" ]; then
                kill -KILL "${pid#/proc/}" 2>/dev/null || true
            fi
        done
    fi
    local i
    for ((i = ${#MONTADOS[@]} - 1; i >= 0; i--)); do
        umount "${MONTADOS[$i]}" 2>/dev/null || umount -l "${MONTADOS[$i]}" 2>/dev/null ||
            echo "trixie stage: could not unmount ${MONTADOS[$i]}" >&2
    done
    MONTADOS=()
}

al_salir() {
    local estado=$?
    desmontar
    if [ "$estado" -ne 0 ]; then
        echo "trixie stage FAILED after $(transcurrido) (exit status $estado)" >&2
    fi
    exit "$estado"
}

montar_sistema() {
    montar proc proc "$RAIZ/proc"
    montar bind /sys "$RAIZ/sys"
    montar bind /dev "$RAIZ/dev"
    montar bind /dev/pts "$RAIZ/dev/pts"
    montar tmpfs shm "$RAIZ/dev/shm"
    montar tmpfs tmp "$RAIZ/tmp"
    chmod 1777 "$RAIZ/tmp" "$RAIZ/dev/shm"
    mkdir -p "$DIR/archivos/partial"
    montar bind "$DIR/archivos" "$RAIZ/var/cache/apt/archives"
    mkdir -p "$DIR/ccache"
    montar bind "$DIR/ccache" "$RAIZ/var/cache/ccache"
}

en_raiz() {
    chroot "$RAIZ" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root/casa USER=root LOGNAME=root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
        DEBIAN_FRONTEND=noninteractive "$@"
}

# What a kept root must match: the suite, the mirrors, the package lists and the recipe.
sello() {
    printf '%s\n' "$SUITE" "$ESPEJO" "$ESPEJO_SEGURIDAD" "receta $RECETA" \
        "$(printf '%s\n' "${PAQUETES[@]}" "${PAQUETES_RAIZ_TRIXIE[@]}" | sort -u)" | sha256sum | cut -d' ' -f1
}

raiz_vigente() {
    [ -f "$DIR/raiz.sello" ] && [ -x "$RAIZ/usr/bin/apt-get" ] &&
        [ "$(cat "$DIR/raiz.sello")" = "$(sello)" ] &&
        [ -z "$(find "$DIR/raiz.sello" -mtime +"$DIAS_RAIZ")" ]
}

# What a run that was killed (and so could not unmount) left mounted inside the root, deepest first.
desmontar_restos() {
    local raiz_real punto
    raiz_real=$(readlink -f "$RAIZ")
    awk -v raiz="$raiz_real/" 'index($2, raiz) == 1 { print $2 }' /proc/mounts | sort -r |
        while read -r punto; do
            decir "unmounting $punto, left by an interrupted run"
            umount "$punto" 2>/dev/null || umount -l "$punto"
        done
}

borrar_raiz() {
    # Never through a mount: rm stays on the root's own file system.
    desmontar_restos
    rm -rf --one-file-system "$RAIZ" "$DIR/raiz.sello"
}

hacer_tarball_base() {
    [ -s "$DIR/base.tgz" ] && return 0
    decir "fetching the base system's packages from $ESPEJO"
    rm -f "$DIR/base.tgz.nuevo"
    reintentar debootstrap --variant=minbase --include=ca-certificates \
        --make-tarball="$DIR/base.tgz.nuevo" "$SUITE" "$DIR/tarball.tmp" "$ESPEJO" >"$DIR/debootstrap.log" 2>&1 ||
        fallar "debootstrap could not fetch $SUITE from $ESPEJO (see $DIR/debootstrap.log)"
    rm -rf "$DIR/tarball.tmp"
    mv "$DIR/base.tgz.nuevo" "$DIR/base.tgz"
}

hacer_raiz() {
    borrar_raiz
    hacer_tarball_base
    decir "making a Debian 13 root in $RAIZ"
    if ! debootstrap --variant=minbase --include=ca-certificates --unpack-tarball="$DIR/base.tgz" \
        "$SUITE" "$RAIZ" "$ESPEJO" >"$DIR/debootstrap.log" 2>&1; then
        # A tarball from an older state of the archive may no longer fit: fetch anew once.
        decir "the kept base packages did not install; fetching them anew"
        rm -f "$DIR/base.tgz"
        borrar_raiz
        hacer_tarball_base
        debootstrap --variant=minbase --include=ca-certificates --unpack-tarball="$DIR/base.tgz" \
            "$SUITE" "$RAIZ" "$ESPEJO" >"$DIR/debootstrap.log" 2>&1 ||
            fallar "debootstrap could not make the root (see $DIR/debootstrap.log)"
    fi
    {
        echo "deb $ESPEJO $SUITE main"
        echo "deb $ESPEJO $SUITE-updates main"
        [ -n "$ESPEJO_SEGURIDAD" ] && echo "deb $ESPEJO_SEGURIDAD $SUITE-security main"
    } >"$RAIZ/etc/apt/sources.list"
    # No service starts inside the root while packages install.
    printf '#!/bin/sh\nexit 101\n' >"$RAIZ/usr/sbin/policy-rc.d"
    chmod 755 "$RAIZ/usr/sbin/policy-rc.d"
    # Packages stay in the kept archive folder after installing.
    echo 'APT::Keep-Downloaded-Packages "true";' >"$RAIZ/etc/apt/apt.conf.d/90abisora"
    echo 'Acquire::Retries "3";' >>"$RAIZ/etc/apt/apt.conf.d/90abisora"
    rm -f "$RAIZ/etc/apt/apt.conf.d/docker-clean"
}

instalar_en_raiz() {
    local lista=("${PAQUETES[@]}" "${PAQUETES_RAIZ_TRIXIE[@]}")
    decir "installing ${#lista[@]} packages in the root"
    reintentar en_raiz apt-get -qq update || fallar "apt-get update failed inside the root ($ESPEJO)"
    local faltan=()
    for p in "${lista[@]}"; do
        en_raiz apt-cache show "$p" >/dev/null 2>&1 || faltan+=("$p")
    done
    [ ${#faltan[@]} -eq 0 ] || fallar "Debian $SUITE has no package named: ${faltan[*]} (tools/setup.sh, PAQUETES)"
    reintentar en_raiz apt-get install -y -qq --no-install-recommends "${lista[@]}" >"$DIR/apt.log" 2>&1 ||
        fallar "installing the packages failed inside the root (see $DIR/apt.log)"
    sello >"$DIR/raiz.sello"
}

copiar_fuentes() {
    local destino=$RAIZ/root/abisora
    rm -rf "$destino" "$RAIZ/root/casa"
    mkdir -p "$destino" "$RAIZ/root/casa"
    # The source tree without the build folders and without git's own data.
    tar -C "$FUENTES" --anchored --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . |
        tar -C "$destino" -xf -
}

main() {
    if [ "${ABISORA_ETAPA_TRIXIE:-}" = no ]; then
        decir "skipped (ABISORA_ETAPA_TRIXIE=no)"
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || fallar "needs root (debootstrap, mounts and chroot)"
        exec sudo --preserve-env=ABISORA_TRIXIE_MIRROR,ABISORA_TRIXIE_DIR,ABISORA_TRIXIE_COMPOSITORES,CI "$0" "$@"
    fi
    local guardados=("${PAQUETES[@]}")
    PAQUETES=("${PAQUETES_ETAPA_TRIXIE[@]}")
    instalar_paquetes || true
    PAQUETES=("${guardados[@]}")
    command -v debootstrap >/dev/null || fallar "debootstrap is not installed"
    [ -f "/usr/share/debootstrap/scripts/$SUITE" ] || fallar "this debootstrap does not know Debian $SUITE"

    mkdir -p "$DIR"
    exec 9>"$DIR/.cerrojo"
    flock -n 9 || fallar "another trixie stage is running on $DIR"
    trap al_salir EXIT
    trap 'exit 130' INT TERM

    desmontar_restos
    espejos_de_apt
    decir "Debian 13 from $ESPEJO${ESPEJO_SEGURIDAD:+ (security: $ESPEJO_SEGURIDAD)}"
    if raiz_vigente; then
        decir "reusing the kept root (same packages, made $(date -r "$DIR/raiz.sello" '+%F %R'))"
        montar_sistema
    else
        hacer_raiz
        cp /etc/resolv.conf "$RAIZ/etc/resolv.conf" 2>/dev/null || true
        montar_sistema
        instalar_en_raiz
    fi
    cp /etc/resolv.conf "$RAIZ/etc/resolv.conf" 2>/dev/null || true
    decir "root ready after $(transcurrido)"

    copiar_fuentes
    decir "building and testing inside the root"
    # The project's own ./test, as a newcomer runs it; the stage does not run again inside.
    en_raiz ABISORA_ETAPA_TRIXIE=no ABISORA_COMPOSITORES="$ABISORA_COMPOSITORES" \
        CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=2G \
        CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache \
        bash -c 'cd /root/abisora && ./test "$@"' test "$@" ||
        fallar "the Linux stage failed on Debian $SUITE"
    decir "passed in $(transcurrido)"
}

main "$@"

#!/usr/bin/env bash
# Checks that every relative link and image in the project's Markdown files resolves: the file or
# folder it names exists, and a "#part" names a heading of the Markdown file it points into (anchors
# made as the web's Markdown renderers make them: lower case, punctuation dropped, blanks to hyphens,
# a repeated heading numbered -1, -2, ...). Addresses with a scheme (https:, mailto:) are not checked.
# Links inside code (fenced blocks and `spans`) are not links and are skipped.
#   enlaces.sh [top folder of the sources]
# Prints one line per broken link, "file:line: target: why", and ends with status 1 when there is any.
set -uo pipefail
export LC_ALL=C.UTF-8
raiz=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$raiz" || exit 2

# The anchor of a heading's text.
ancla() {
    local t=$1
    t=${t//\`/}
    t=$(printf '%s' "$t" | tr '[:upper:]' '[:lower:]' |
        sed -e 's/Á/á/g; s/É/é/g; s/Í/í/g; s/Ó/ó/g; s/Ú/ú/g; s/Ñ/ñ/g; s/Ü/ü/g' \
            -e 's/[][!"#$%&'\''()*+,./:;<=>?@\\^{|}~]//g' \
            -e 's/[¿¡«»…—–“”‘’·]//g' -e 's/ /-/g')
    printf '%s' "$t"
}

# The anchors of a Markdown file, one a line, kept in anclas_de[file] (read once per file).
declare -A anclas_de=()
cargar_anclas() {
    local archivo=$1
    [[ -n ${anclas_de[$archivo]+x} ]] && return
    local linea bloque=0 lista=$'\n' a
    local -A vistas=()
    while IFS= read -r linea || [[ -n $linea ]]; do
        if [[ $linea =~ ^[[:space:]]*(\`\`\`|~~~) ]]; then
            bloque=$((1 - bloque))
            continue
        fi
        ((bloque)) && continue
        [[ $linea =~ ^#{1,6}[[:space:]]+(.*[^#[:space:]])[[:space:]#]*$ ]] || continue
        a=$(ancla "${BASH_REMATCH[1]}")
        if [[ -n ${vistas[$a]+x} ]]; then
            vistas[$a]=$((vistas[$a] + 1))
            a="$a-${vistas[$a]}"
        else
            vistas[$a]=0
        fi
        lista+="$a"$'\n'
    done <"$archivo"
    anclas_de[$archivo]=$lista
}

rotos=0
informar() {
    echo "$1:$2: $3: $4"
    rotos=$((rotos + 1))
}

mapfile -t archivos < <(find . \( -name .git -o -name 'build' -o -name 'build-*' -o -name Testing \) -prune -o \
    -name '*.md' -type f -print | sed 's|^\./||' | sort)

for archivo in "${archivos[@]}"; do
    carpeta=$(dirname "$archivo")
    n=0
    bloque=0
    while IFS= read -r linea || [[ -n $linea ]]; do
        n=$((n + 1))
        if [[ $linea =~ ^[[:space:]]*(\`\`\`|~~~) ]]; then
            bloque=$((1 - bloque))
            continue
        fi
        ((bloque)) && continue
        # Only lines that may hold a link are looked at closely.
        [[ $linea == *']('* || $linea =~ ^[[:space:]]{0,3}\[[^]]+\]: ]] || continue
        # Code spans are text, not links.
        while [[ $linea =~ ^([^\`]*)\`[^\`]*\`(.*)$ ]]; do
            linea="${BASH_REMATCH[1]}${BASH_REMATCH[2]}"
        done
        # Inline links and images, "[text](target)" and "![text](target)", and reference definitions.
        destinos=""
        resto=$linea
        while [[ $resto =~ \]\(([^\)]*)\)(.*)$ ]]; do
            destinos+="${BASH_REMATCH[1]}"$'\n'
            resto=${BASH_REMATCH[2]}
        done
        if [[ $linea =~ ^[[:space:]]{0,3}\[[^]]+\]:[[:space:]]+([^[:space:]]+) ]]; then
            destinos+="${BASH_REMATCH[1]}"$'\n'
        fi
        while IFS= read -r destino; do
            destino=${destino%% *}
            destino=${destino#<}
            destino=${destino%>}
            [[ -z $destino ]] && continue
            [[ $destino =~ ^[a-zA-Z][a-zA-Z0-9+.-]*: ]] && continue
            ruta=${destino%%#*}
            parte=""
            [[ $destino == *#* ]] && parte=${destino#*#}
            if [[ -z $ruta ]]; then
                objetivo=$archivo
            elif [[ $ruta == /* ]]; then
                informar "$archivo" "$n" "$destino" "an absolute path, not a link within the sources"
                continue
            else
                objetivo=$ruta
                [[ $carpeta != . ]] && objetivo="$carpeta/$ruta"
                if [[ ! -e $objetivo ]]; then
                    informar "$archivo" "$n" "$destino" "no such file"
                    continue
                fi
            fi
            if [[ -n $parte && $objetivo == *.md ]]; then
                cargar_anclas "$objetivo"
                if [[ ${anclas_de[$objetivo]} != *$'\n'"$parte"$'\n'* ]]; then
                    informar "$archivo" "$n" "$destino" "no heading with that anchor in $objetivo"
                fi
            fi
        done <<<"${destinos%$'\n'}"
    done <"$archivo"
done

if ((rotos > 0)); then
    echo "$rotos broken link(s) in the Markdown files."
    exit 1
fi
echo "Every relative link and image of ${#archivos[@]} Markdown files resolves."

#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own, or a module lies directly in
# core/ rather than in the folder of its subsystem. The folders, bottom up:
# platform, support, engine and wincore (one level: they call each other), shape, sound, core.
# Back ends see only their own folder, the platform and the back-end interface headers.
# Both include forms count: "..." always, <...> when it names a file of the tree (else it is a
# system or library header). A path through "." or ".." is refused: includes name the file from
# its top folder, so the folder a path starts with is the folder it reaches.
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"

declare -A rank=([platform]=0 [support]=1 [engine]=2 [wincore]=2 [shape]=3 [sound]=4 [core]=5)

# The back-end interface: the exports' table and the records handed across it.
backend_interface=(wincore/rendererApi.h engine/vertexFormats.h engine/SMatrixStackEntry.h
                   engine/SWorkVertex.h engine/boneSkinning.h)

# Upward includes that cannot be turned, as "file header": none today.
exceptions=()

failures=0
report() {
    echo "$1: includes $2 $3" >&2
    failures=$((failures + 1))
}

allowed_exception() {
    local entry
    for entry in "${exceptions[@]+"${exceptions[@]}"}"; do
        [ "$entry" = "$1 $2" ] && return 0
    done
    return 1
}

# Every include of a file, one a line, as "q PATH" ("...") or "a PATH" (<...>).
includes_of() {
    sed -n -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/q \1/p' \
           -e 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/a \1/p' "$1"
}

# A header of the tree: every "..." path, and the <...> paths that name a file of the tree or go
# through "." or "..".
of_the_tree() {
    [ "$1" = q ] || [ -f "$2" ] || through_dots "$2"
}

through_dots() {
    case "/$1/" in
        */./* | */../*) return 0 ;;
    esac
    return 1
}

in_backend_interface() {
    local header
    for header in "${backend_interface[@]}"; do
        [ "$header" = "$1" ] && return 0
    done
    return 1
}

while IFS= read -r -d '' file; do
    own=${file%%/*}
    while read -r form header; do
        of_the_tree "$form" "$header" || continue
        if through_dots "$header"; then
            report "$file" "$header" "(a path through . or ..: name the header from its top folder)"
            continue
        fi
        # A header beside the file.
        [ "${header#*/}" != "$header" ] || continue
        folder=${header%%/*}
        allowed_exception "$file" "$header" && continue
        if [ "$own" = renderers ]; then
            [ "$folder" = renderers ] || [ "$folder" = platform ] || in_backend_interface "$header" ||
                report "$file" "$header" "(back ends use only renderers/, platform/ and the back-end interface)"
            continue
        fi
        if [ -z "${rank[$folder]+set}" ]; then
            report "$file" "$header" "(not a library folder)"
        elif [ "${rank[$folder]}" -gt "${rank[$own]}" ]; then
            report "$file" "$header" "(a folder above $own/)"
        fi
    done < <(includes_of "$file")
done < <(find platform support engine wincore shape sound core renderers -type f \( -name '*.h' -o -name '*.cpp' \) -print0)

# The back-end interface headers themselves reach nothing beyond each other.
for header in "${backend_interface[@]}"; do
    while read -r form included; do
        of_the_tree "$form" "$included" || continue
        in_backend_interface "$included" || report "$header" "$included" "(the back-end interface must stand alone)"
    done < <(includes_of "$header")
done

# The game's modules live in the folders of core/, one per subsystem; none directly in core/.
while IFS= read -r -d '' file; do
    echo "$file: a module directly in core/ (it belongs in the folder of its subsystem)" >&2
    failures=$((failures + 1))
done < <(find core -maxdepth 1 -type f -print0)

if [ "$failures" -ne 0 ]; then
    echo "$failures include(s) against the layering" >&2
    exit 1
fi
echo "layering: every include points down"

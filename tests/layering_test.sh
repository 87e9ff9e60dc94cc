#!/usr/bin/env bash
# Runs the layering check (tests/layering.sh, or the script given) on small made-up trees, one
# include each, and compares its verdict with the expected one.
set -euo pipefail
script=${1:-$(dirname "$0")/layering.sh}
script=$(cd "$(dirname "$script")" && pwd)/$(basename "$script")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A tree that passes: every library folder, a module in core/game, the back-end interface headers
# and a back end, each including only what it may.
make_tree() {
    local tree=$1
    mkdir -p "$tree"/{platform,support,engine,wincore,shape,sound,core/game,core/actors,renderers/gl}
    echo '#pragma once' > "$tree/platform/files.h"
    printf '#pragma once\n#include "platform/files.h"\n' > "$tree/support/streams.h"
    echo '#pragma once' > "$tree/engine/texture.h"
    echo '#pragma once' > "$tree/core/actors/actor.h"
    printf '#pragma once\n#include "core/actors/actor.h"\n' > "$tree/core/game/game.h"
    printf '#include "core/game/game.h"\n#include "engine/texture.h"\n#include <vector>\n' > "$tree/core/game/game.cpp"
    local header
    for header in wincore/rendererApi.h engine/vertexFormats.h engine/SMatrixStackEntry.h engine/SWorkVertex.h \
                  engine/boneSkinning.h; do
        printf '#pragma once\n#include <cstdint>\n' > "$tree/$header"
    done
    printf '#include "renderers/gl/gl.h"\n#include "wincore/rendererApi.h"\n#include <GL/gl.h>\n' \
        > "$tree/renderers/gl/gl.cpp"
    echo '#pragma once' > "$tree/renderers/gl/gl.h"
}

passed=0
failed=0

# expect NAME pass|fail FILE LINE: the tree with LINE added to FILE.
expect() {
    local name=$1 verdict=$2 file=$3 line=$4
    local tree="$work/$passed-$failed"
    make_tree "$tree"
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$line" >> "$tree/$file"
    local got=pass
    bash "$script" "$tree" > "$tree.out" 2>&1 || got=fail
    if [ "$got" = "$verdict" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name: expected $verdict, the check said $got" >&2
        sed 's/^/    /' "$tree.out" >&2
    fi
    rm -rf "$tree" "$tree.out"
}

expect "the tree as made" pass core/game/game.cpp ''
expect "a header below, quoted" pass support/streams.cpp '#include "platform/files.h"'
expect "a header below, in brackets" pass core/game/game.cpp '#include <support/streams.h>'
expect "a system header with a folder" pass support/streams.cpp '#include <sys/types.h>'
expect "a library header named like a folder of the tree" pass platform/files.cpp '#include <sound/asound.h>'
expect "a header above, quoted" fail support/streams.cpp '#include "core/game/game.h"'
expect "a header above, in brackets" fail support/streams.cpp '#include <core/game/game.h>'
expect "a header above, in brackets with blanks" fail engine/texture.cpp '#  include   <core/game/game.h>'
expect "a header above through a lower folder" fail engine/texture.cpp '#include "support/../core/game/game.h"'
expect "a header above through a lower folder, in brackets" fail engine/texture.cpp \
    '#include <support/../core/game/game.h>'
expect "a path from the file's own folder" fail core/game/game.cpp '#include "../actors/actor.h"'
expect "a path through ." fail support/streams.cpp '#include "./streams.h"'
expect "a back end reaching the engine in brackets" fail renderers/gl/gl.cpp '#include <engine/texture.h>'
expect "the back-end interface reaching the engine in brackets" fail wincore/rendererApi.h \
    '#include <engine/texture.h>'
expect "a module directly in core/" fail core/loose.cpp ''

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

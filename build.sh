#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root), configures and builds.
# Every build turns compiler warnings into errors.
# --sanitize: a separate clang build with address and undefined-behaviour checks (build-sanitize).
# --clang-check: compiles every source, test, tool and benchmark with clang (build-clang, no
# optimisation, objects only), so that the code stays warning-clean under clang as under g++.
# --game: builds only what the game runs (the program, its back ends and its game data).
# VYX_JOBS=N: compiles N sources at a time (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")"

mode=gcc
targets=()
case "${1:-}" in
  --sanitize) mode=sanitize ;;
  --clang-check) mode=clang-check ;;
  --game) targets=(--target game) ;;
  "") ;;
  *) echo "build.sh: unknown option $1 (use --sanitize, --clang-check or --game)" >&2; exit 2 ;;
esac
jobs=${VYX_JOBS:-$(nproc)}

packages=(cmake ninja-build g++ pkg-config ccache libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev
          libgl-dev libegl1 libegl-mesa0 libgl1-mesa-dri zlib1g-dev
          libfreetype-dev libfontconfig-dev fonts-dejavu-core imagemagick libtiff-tools
          libmpg123-dev libmp3lame-dev xvfb xdotool libglx-mesa0)
if [ $mode != gcc ]; then
  packages+=(clang)
fi
if [ $mode = sanitize ]; then
  # The sanitizer runtimes and libFuzzer, for the sanitizer build's fuzz targets.
  packages+=(libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null; }
  else
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
fi

# Configures the folder once; a folder configured before warnings became errors is told again.
configure() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -DVYX_WERROR=ON "$@"
  elif ! grep -q '^VYX_WERROR:BOOL=ON$' "$dir/CMakeCache.txt"; then
    cmake -S . -B "$dir" -DVYX_WERROR=ON >/dev/null
  fi
}

case $mode in
  sanitize)
    build_dir=${VYX_BUILD_DIR:-build-sanitize}
    CC=clang CXX=clang++ configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYX_SANITIZE=ON -DVYX_BUILD_BENCH=OFF
    ;;
  clang-check)
    build_dir=${VYX_CLANG_BUILD_DIR:-build-clang}
    CC=clang CXX=clang++ configure "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-O0 \
      -DCMAKE_CXX_FLAGS_DEBUG=-O0
    # Every compile step of the build, and nothing it would link or run.
    mapfile -t objects < <(ninja -C "$build_dir" -t targets all | sed -n 's/^\(.*\.o\): C\(XX\)\?_COMPILER_.*/\1/p')
    echo "clang: compiling ${#objects[@]} sources with warnings as errors"
    status=0
    ninja -C "$build_dir" -j "$jobs" -k 0 "${objects[@]}" > "$build_dir/clang-check.log" 2>&1 || status=$?
    # Ninja's progress lines left out: what remains is what failed and why.
    grep -v '^\[[0-9]*/[0-9]*\] ' "$build_dir/clang-check.log" | grep -v '^ninja: ' || true
    [ $status -eq 0 ] || echo "clang: warnings or errors above (log: $build_dir/clang-check.log)" >&2
    exit $status
    ;;
  gcc)
    build_dir=${VYX_BUILD_DIR:-build}
    configure "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    ;;
esac
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"

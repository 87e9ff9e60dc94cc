#!/usr/bin/env bash
# Installs what the build needs (Debian packages, when run as root), configures and builds.
# --sanitize: a separate clang build with address and undefined-behaviour checks (build-sanitize).
set -euo pipefail
cd "$(dirname "$0")"

sanitize=0
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
fi

packages=(cmake ninja-build g++ pkg-config ccache libsdl2-dev libgtest-dev libgmock-dev libbenchmark-dev
          libgl-dev libegl1 libegl-mesa0 libgl1-mesa-dri zlib1g-dev
          libfreetype-dev libfontconfig-dev fonts-dejavu-core imagemagick libtiff-tools
          libmpg123-dev libmp3lame-dev xvfb xdotool libglx-mesa0)
if [ $sanitize -eq 1 ]; then
  # Only here: the sanitizer build is a clang build, and its fuzz targets are libFuzzer programs.
  packages+=(clang libclang-rt-14-dev)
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

if [ $sanitize -eq 1 ]; then
  build_dir=${VYX_BUILD_DIR:-build-sanitize}
  if [ ! -f "$build_dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYX_SANITIZE=ON \
      -DVYX_BUILD_BENCH=OFF
  fi
else
  build_dir=${VYX_BUILD_DIR:-build}
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
fi
cmake --build "$build_dir" -j "$(nproc)"

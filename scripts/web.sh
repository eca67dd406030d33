#!/usr/bin/env bash
# Builds the console as one web page, build-web/zuvcfg.html: markup, style, script and
# WebAssembly in one file that loads nothing from the network. Open it from the disk or put
# it on any static host; Chrome and Edge reach the serial port through it. Prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web >/dev/null || true
command -v em++ >/dev/null || {
  echo "web.sh: emscripten is not installed (scripts/deps.sh web installs it when run as root)" >&2
  exit 1
}
# Debian's emcc finds its acorn there when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs
cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DZUV_TESTS=OFF >/dev/null
cmake --build build-web --target zuvcfg_page >/dev/null
echo "$(pwd)/build-web/zuvcfg.html"

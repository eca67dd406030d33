#!/usr/bin/env bash
# Builds the console and prints the tables of measured figures: exchanges against their floors,
# bytes at the terminal beside ncurses drawing the same screens.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${ZUV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target zuvbench zuvcfg zuvsim >/dev/null
"$build/zuvbench"

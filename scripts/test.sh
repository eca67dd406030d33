#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${ZUV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

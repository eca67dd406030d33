#!/usr/bin/env bash
# The browser build under node: builds the unit tests that need no POSIX device, and those of
# platform/web/ against stand-ins of the page and of Web Serial, with emscripten into
# build-webtest/ (never a build-web/ of your own), and runs them under node, as the Windows
# stage runs its tests under wine. Skipped, saying why, when emscripten, node or googletest's
# sources cannot be had.
#
# Then the page itself in Debian's chromium, driven by playwright-core from npm (no browser
# download), its serial port a stand-in that reaches zuvsim (build/zuvsim, built if missing)
# through a WebSocket bridge on 127.0.0.1. Skipped, saying why, without chromium or npm.
#
#   scripts/web_test.sh          the stage
#   scripts/web_test.sh build    the build of the stage alone, to run beside another one
set -euo pipefail
cd "$(dirname "$0")/.."
stage="== Browser build under node"

skip() {
  echo "$stage: skipped: $*"
  exit 0
}
for tool in em++ em-config node; do
  command -v "$tool" >/dev/null ||
    skip "$tool is not installed (scripts/deps.sh web installs it when run as root)"
done
[ -f /usr/src/googletest/CMakeLists.txt ] ||
  skip "googletest's sources are not installed (scripts/deps.sh web installs them when run as root)"

echo "$stage"
start=$SECONDS
# Debian's emcc finds its acorn there when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-webtest -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build build-webtest
if [ "${1:-}" = build ]; then
  echo "Browser build: $((SECONDS - start)) s"
  exit 0
fi
ctest --test-dir build-webtest --output-on-failure -j "$(nproc)" </dev/null
# platform/web/ is in no native build's compile commands: clang-tidy reads it here, told the
# target and emscripten's system headers that em++ gives clang itself.
if command -v clang-tidy >/dev/null; then
  sysroot=$(em-config CACHE)/sysroot
  args=()
  for a in "--sysroot=$sysroot" -target wasm32-unknown-emscripten -D__EMSCRIPTEN__ -DEMSCRIPTEN \
    -D_LIBCPP_ABI_VERSION=2 -fexceptions "-isystem$sysroot/include/compat"; do
    args+=("--extra-arg=$a")
  done
  clang-tidy -p build-webtest --quiet "${args[@]}" platform/web/*.cpp >build-webtest/clang-tidy.log 2>&1 ||
    { grep -E "(error|warning):" build-webtest/clang-tidy.log; exit 1; }
  echo "clang-tidy of platform/web/: no findings"
fi

browser_tests() {
  command -v chromium >/dev/null ||
    { echo "-- the page in chromium: skipped: chromium is not installed (scripts/deps.sh web installs it)" && return; }
  command -v npm >/dev/null || { echo "-- the page in chromium: skipped: npm is not installed" && return; }
  echo "-- the page in chromium against zuvsim"
  local modules=build-webtest/browser
  mkdir -p "$modules"
  cp tests/web/browser/package.json tests/web/browser/package-lock.json "$modules/"
  cmp -s "$modules/package-lock.json" "$modules/node_modules/.package-lock.json" 2>/dev/null ||
    (cd "$modules" && npm ci --no-audit --no-fund >/dev/null)
  [ -f build/CMakeCache.txt ] ||
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON >/dev/null
  cmake --build build --target zuvsim
  NODE_PATH=$(pwd)/$modules/node_modules ZUV_PAGE=build-webtest/zuvcfg.html ZUVSIM=build/zuvsim \
    ZUV_SCREENSHOT=build-webtest/page.png node --test tests/web/browser/ </dev/null
}
browser_tests
echo "Browser stage: $((SECONDS - start)) s"

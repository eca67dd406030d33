#!/usr/bin/env bash
# The browser build under node: builds the unit tests that need no POSIX device, and those of
# platform/web/ against stand-ins of the page and of Web Serial, with emscripten into
# build-webtest/ (never a build-web/ of your own), and runs them under node, as the Windows
# stage runs its tests under wine. Skipped, saying why, when emscripten, node or googletest's
# sources cannot be had.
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
echo "Browser stage: $((SECONDS - start)) s"

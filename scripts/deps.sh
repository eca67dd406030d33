#!/usr/bin/env bash
# Installs the Debian packages that the build (and, with "test", the tests, the sanitizer
# runs, the fuzzers, the Windows build under wine and the browser build under node) need,
# when run as root; otherwise prints the exact install command. "web" installs the browser
# build's alone (emscripten, for scripts/web.sh and scripts/web_test.sh). The Windows and
# browser packages may be missing: without them their stages say why and are skipped.
set -euo pipefail
# dpkg-dev and file: cpack -G DEB finds the shared libraries the package depends on with them.
packages=(cmake ninja-build g++ pkg-config libncurses-dev dpkg-dev file)
windows=()
web=()
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev libvterm-dev clang clang-tidy libclang-rt-14-dev lintian)
  windows=(g++-mingw-w64-x86-64-posix wine wine64)
fi
# googletest's sources: the browser build's tests build it with emscripten; they drive the
# page in Debian's chromium (playwright-core comes from npm, without a browser of its own),
# beside the Linux console in tmux.
if [ "${1:-}" = test ] || [ "${1:-}" = web ]; then
  web=(emscripten googletest chromium tmux)
fi
missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(missing_of "${packages[@]}")
mapfile -t missing_windows < <(missing_of "${windows[@]}")
mapfile -t missing_web < <(missing_of "${web[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_windows[@]} -eq 0 ] && [ ${#missing_web[@]} -eq 0 ] &&
  exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:"
  all=("${missing[@]}" "${missing_windows[@]}" "${missing_web[@]}")
  echo "  sudo apt-get install -y --no-install-recommends ${all[*]}"
  if [ ${#missing[@]} -gt 0 ]; then exit 1; fi
  exit 0
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || [ ${#missing[@]} -eq 0 ]
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ ${#missing_windows[@]} -gt 0 ]; then
  echo "Installing: ${missing_windows[*]}"
  apt-get install -y -qq --no-install-recommends "${missing_windows[@]}" ||
    echo "Could not install ${missing_windows[*]}: the Windows stage will be skipped"
fi
if [ ${#missing_web[@]} -gt 0 ]; then
  echo "Installing: ${missing_web[*]}"
  apt-get install -y -qq --no-install-recommends "${missing_web[@]}" ||
    echo "Could not install ${missing_web[*]}: the browser stage will be skipped"
fi

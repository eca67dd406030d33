#!/usr/bin/env bash
# Installs the Debian packages that the build (and, with "test", the tests, the sanitizer
# runs and the fuzzers) need, when run as root; otherwise prints the exact install command.
set -euo pipefail
# dpkg-dev and file: cpack -G DEB finds the shared libraries the package depends on with them.
packages=(cmake ninja-build g++ pkg-config libncurses-dev dpkg-dev file)
if [ "${1:-}" = test ]; then
  packages+=(libgtest-dev libvterm-dev clang clang-tidy libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

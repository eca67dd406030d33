#!/usr/bin/env bash
# The Windows build under wine: cross-builds zuvcfg.exe and its unit tests, runs the unit tests,
# zuvcfg.exe end to end against zuvsim beside the Linux zuvcfg, and prints its exchange waits
# against the protocol floor. It builds into build-wintest/ (never a build-win/ of your own);
# the Linux programs it runs beside come from build/, as scripts/test.sh builds it.
#
# Wine gives every COM port it has no mapping for to /dev/ttyS0 and the like, and ttyS0 may
# carry the kernel's console. So every wine process, the wineserver first, runs in a private
# mount namespace where the machine's serial devices are /dev/null; nothing starts unless that
# holds. The prefix is fresh, in a temporary folder, with COM1 and COM2 mapped to links of
# this run (each test points them at its own pseudo-terminals) before any program runs. A
# watch fails the stage if any process of the namespace holds a serial device open.
#
# Skipped, saying why, when wine, mingw-w64 or a mount namespace cannot be had.
#
#   scripts/windows_test.sh                 the stage
#   scripts/windows_test.sh --run [--sim zuv|jex] CMD...
#       CMD instead of the tests, in the same setup, building nothing for Windows (its
#       environment: WINEPREFIX, and ZUV_WINE_PORTS, the folder of the links com1 and com2);
#       with --sim, a zuvsim of that type (build/zuvsim, built if missing) on COM1 while CMD
#       runs, its frame log in $ZUV_WINE_PORTS/zuvsim.log
set -euo pipefail
cd "$(dirname "$0")/.."
stage="== Windows build under wine"

# Serial devices of the machine: ttyS (major 4, minors from 64), ttyUSB (188), ttyACM (166).
serial_globs=(/dev/ttyS* /dev/ttyUSB* /dev/ttyACM*)
is_serial_device() { # major minor, in hex as stat gives them
  case $((16#$1)) in
    4) [ $((16#$2)) -ge 64 ] ;;
    166 | 188) true ;;
    *) false ;;
  esac
}

outside() {
  skip() {
    echo "$stage: skipped: $*"
    exit 0
  }
  local tool
  for tool in x86_64-w64-mingw32-g++-posix wine wineserver unshare; do
    command -v "$tool" >/dev/null ||
      skip "$tool is not installed (scripts/deps.sh test installs it when run as root)"
  done
  [ -x /usr/lib/wine/wine64 ] || command -v wine64 >/dev/null ||
    skip "wine64 is not installed (scripts/deps.sh test installs it when run as root)"
  # As root a mount namespace of its own; otherwise in a user namespace of its own too.
  local ns=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || ns=(unshare --map-root-user --mount --propagation private)
  "${ns[@]}" true 2>/dev/null || skip "no private mount namespace (${ns[*]} failed)"

  local linux_targets=(windows_e2e_tests zuvbench zuvsim)
  if [ $# -gt 0 ]; then
    linux_targets=()
    [ -z "${ZUV_WINE_SIM:-}" ] || [ -x build/zuvsim ] || linux_targets=(zuvsim)
  else
    echo "$stage"
  fi
  local start=$SECONDS
  if [ $# -eq 0 ]; then
    # Line tables are all a backtrace under wine needs; full debug information would double
    # the time the cross build takes.
    cmake -S . -B build-wintest -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
      -DZUV_WERROR=ON >/dev/null
    cmake --build build-wintest
  fi
  if [ ${#linux_targets[@]} -gt 0 ]; then
    [ -f build/CMakeCache.txt ] ||
      cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON >/dev/null
    cmake --build build --target "${linux_targets[@]}"
  fi
  "${ns[@]}" "$(pwd)/scripts/windows_test.sh" --inside "$(readlink /proc/self/ns/mnt)" "$@"
  [ $# -gt 0 ] || echo "Windows stage: $((SECONDS - start)) s"
}

inside() {
  local outer_ns=$1
  shift
  fail() {
    echo "$stage: FAILED: $*"
    exit 1
  }
  [ "$(readlink /proc/self/ns/mnt)" != "$outer_ns" ] || fail "not in a mount namespace of its own"
  local d
  for d in "${serial_globs[@]}"; do
    [ -e "$d" ] && mount --bind /dev/null "$d"
  done
  # The guard: past this point every serial device of the machine is /dev/null here.
  for d in "${serial_globs[@]}"; do
    [ -e "$d" ] || continue
    [ "$(stat -c %t:%T "$d")" = 1:3 ] || fail "$d is still a device in the namespace"
  done

  tmp=$(mktemp -d /tmp/zuvwine.XXXXXX)
  # No window, and no Mono or Gecko to offer.
  export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  local ports=$tmp/ports
  mkdir -p "$WINEPREFIX" "$ports"
  trap cleanup EXIT
  watch_ports &
  watch=$!

  quiet wineserver --persistent
  quiet wine wineboot --init
  local n
  for n in 1 2; do
    quiet wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /t REG_SZ /d "$ports/com$n" /f
  done
  # The mapping is taken when the server starts.
  wineserver --kill
  wineserver --wait
  quiet wineserver --persistent
  quiet wine wineboot
  for n in 1 2; do
    local at
    at=$(readlink "$WINEPREFIX/dosdevices/com$n" || true)
    [ "$at" = "$ports/com$n" ] || fail "dosdevices/com$n leads to '$at', not to $ports/com$n"
  done

  export ZUV_WINE ZUV_WINE_PORTS=$ports
  ZUV_WINE=$(command -v wine)
  if [ $# -gt 0 ]; then
    [ -z "${ZUV_WINE_SIM:-}" ] || start_sim "$ZUV_WINE_SIM" "$ports"
    "$@"
    return
  fi
  echo "-- unit tests under wine"
  ctest --test-dir build-wintest --output-on-failure -j "$(nproc)" </dev/null
  echo "-- zuvcfg.exe under wine against zuvsim"
  ZUV_WINDOWS_EXE=build-wintest/zuvcfg.exe build/tests/windows_e2e_tests </dev/null
  echo "-- exchange waits of zuvcfg.exe under wine"
  build/zuvbench --exe-under-wine build-wintest/zuvcfg.exe </dev/null
}

# A zuvsim of the given type on the link of COM1, until the run ends.
start_sim() {
  local type=$1 ports=$2
  build/zuvsim --type "$type" --link "$ports/com1" --eeprom "$tmp/eeprom" \
    --log "$ports/zuvsim.log" </dev/null >/dev/null 2>"$tmp/zuvsim.err" &
  sim=$!
  local _
  for _ in $(seq 100); do
    [ -e "$ports/com1" ] && return
    kill -0 "$sim" 2>/dev/null || break
    sleep 0.05
  done
  cat "$tmp/zuvsim.err" >&2
  fail "zuvsim --type $type did not start on COM1"
}

quiet() { "$@" </dev/null >/dev/null 2>&1; }

# Samples the open files of every process of this namespace, the wineserver included, and
# notes each serial device of the machine it finds open.
watch_ports() {
  local p major minor file
  while :; do
    for p in /proc/[0-9]*; do
      [[ $p/ns/mnt -ef /proc/self/ns/mnt ]] || continue
      while read -r major minor file; do
        is_serial_device "$major" "$minor" &&
          echo "$file ($((16#$major)):$((16#$minor))) $(readlink "$file")" >>"$tmp/opened"
      done < <(stat -L -c '%t %T %n' "$p"/fd/* 2>/dev/null)
    done
    sleep 0.1
  done
}

# Ends every wine process of the prefix and the watch, then fails if the watch saw a port.
cleanup() {
  local status=$?
  if [ -n "${sim:-}" ]; then
    kill "$sim" 2>/dev/null || true
    wait "$sim" 2>/dev/null || true
  fi
  quiet wineserver --kill || true
  quiet wineserver --wait || true
  kill "$watch" 2>/dev/null || true
  wait "$watch" 2>/dev/null || true
  if [ -s "$tmp/opened" ]; then
    echo "$stage: FAILED: a serial device of the machine was open:"
    sort -u "$tmp/opened"
    status=1
  fi
  rm -rf "$tmp"
  exit "$status"
}

case "${1:-}" in
  --inside) shift && inside "$@" ;;
  --run)
    shift
    unset ZUV_WINE_SIM
    if [ "${1:-}" = --sim ]; then
      case "${2:-}" in
        zuv | jex) export ZUV_WINE_SIM=$2 ;;
        *) echo "windows_test.sh: --sim takes zuv or jex" >&2 && exit 2 ;;
      esac
      shift 2
    fi
    [ $# -gt 0 ] || { echo "usage: scripts/windows_test.sh --run [--sim zuv|jex] CMD..." >&2 && exit 2; }
    outside "$@"
    ;;
  *) outside ;;
esac

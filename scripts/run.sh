#!/usr/bin/env bash
# Builds zuvcfg and zuvsim, starts a simulated ZUV module (or JEX encoder: ZUV_TYPE=jex) on a
# pseudo-terminal and runs the console against it on COM1. Arguments go to zuvcfg.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${ZUV_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_TESTS=OFF >/dev/null
cmake --build "$build" --target zuvcfg zuvsim >/dev/null
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; rm -rf "$work"' EXIT
"$build/zuvsim" --type "${ZUV_TYPE:-zuv}" --link "$work/com1" --eeprom "${ZUV_EEPROM:-$work/eeprom}" \
  --log "$work/zuvsim.log" >/dev/null &
sim=$!
for _ in $(seq 100); do [ -e "$work/com1" ] && break; sleep 0.05; done
status=0
"$build/zuvcfg" --com1 "$work/com1" --com2 "$work/no-com2" "${@:-1}" || status=$?
exit "$status"

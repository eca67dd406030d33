#!/usr/bin/env bash
# Builds zuvcfg and zuvsim, starts a simulated ZUV module (or JEX encoder: ZUV_TYPE=jex, in
# any case) on a pseudo-terminal and runs the console against it on COM1. Arguments go to
# zuvcfg. ZUV_EEPROM=FILE keeps the simulated EEPROM; a relative FILE, like every path in the
# arguments, is taken from the folder run.sh was started in. When the simulator does not
# start, its own message is shown and run.sh fails without starting the console. The demo's
# automatic backups stay in the build folder (state/), out of the user's own.
# ZUV_BUILD_DIR picks the build folder; ZUV_SKIP_BUILD=1 uses what is built there as it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZUV_BUILD_DIR:-build-run}
case $build in /*) ;; *) build=$root/$build ;; esac
if [ "${ZUV_SKIP_BUILD:-}" != 1 ]; then
  "$root/scripts/deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_TESTS=OFF >/dev/null
  cmake --build "$build" --target zuvcfg zuvsim >/dev/null
fi
type=${ZUV_TYPE:-zuv}
work=$(mktemp -d)
eeprom=${ZUV_EEPROM:-$work/eeprom}
sim=
trap '[ -n "$sim" ] && kill "$sim" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
"$build/zuvsim" --type "${type,,}" --link "$work/com1" --eeprom "$eeprom" \
  >/dev/null 2>"$work/zuvsim.err" &
sim=$!
for _ in $(seq 100); do
  [ -e "$work/com1" ] && break
  kill -0 "$sim" 2>/dev/null || break
  sleep 0.05
done
if [ ! -e "$work/com1" ]; then
  status=0
  kill -0 "$sim" 2>/dev/null && kill "$sim"
  wait "$sim" || status=$?
  sim=
  cat "$work/zuvsim.err" >&2
  echo "run.sh: the simulator did not start (exit status $status); the console was not run" >&2
  [ "$status" -ne 0 ] || status=1
  exit "$status"
fi
status=0
XDG_STATE_HOME=$build/state \
  "$build/zuvcfg" --com1 "$work/com1" --com2 "$work/no-com2" "${@:-1}" || status=$?
exit "$status"

#!/usr/bin/env bash
# Builds the Debian package from the build folder, unpacks it into a scratch root and runs the
# programs from there: zuvcfg --version, and zuvcfg --show against the packaged zuvsim on a
# pseudo-terminal as COM1, with a second, silent zuvsim as COM2.
# Usage: deb_test.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM HUP
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

. "$(dirname "$0")/make_deb.sh"
deb=$(make_deb "$cpack" "$build" "$work/out" "$version") || exit 1

dpkg -c "$deb" >"$work/contents"
for f in bin/zuvcfg bin/zuvsim share/man/man1/zuvcfg.1.gz share/man/man1/zuvsim.1.gz \
         share/doc/zuvcfg/copyright share/doc/zuvcfg/changelog.gz; do
  grep -q " \./usr/$f\$" "$work/contents" || { cat "$work/contents"; fail "/usr/$f not in the package"; }
done

# Each shared library the programs load is in a package that the package depends on.
# ldconfig is in sbin, not always on the PATH of a user.
PATH=$PATH:/usr/sbin:/sbin
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n' <<<"$depends" | awk '{ print $1 }')
dpkg -x "$deb" "$work/root"
for so in $(readelf -d "$work/root/usr/bin/zuvcfg" "$work/root/usr/bin/zuvsim" |
            sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u); do
  path=$(ldconfig -p | awk -v so="$so" '$1 == so && /x86-64/ && !n++ { print $NF }')
  [ -n "$path" ] || fail "$so not found by ldconfig"
  owner=$(dpkg -S "*${path#/usr}" | sed -n '1s/:.*//p')
  grep -qxF "$owner" <<<"$names" || fail "$so is in $owner, which Depends does not name"
done

bin=$work/root/usr/bin
got=$("$bin/zuvcfg" --version)
[ "$got" = "zuvcfg $version, configuration screen v1.07" ] || fail "--version said: $got"

"$bin/zuvsim" --link "$work/com1" --eeprom "$work/eeprom1" --log "$work/sim1.log" \
  </dev/null >"$work/sim1.out" 2>&1 &
pids+=($!)
"$bin/zuvsim" --silent --link "$work/com2" --eeprom "$work/eeprom2" --log "$work/sim2.log" \
  </dev/null >"$work/sim2.out" 2>&1 &
pids+=($!)
for link in com1 com2; do
  for _ in $(seq 100); do [ -L "$work/$link" ] && break; sleep 0.05; done
  [[ $(readlink "$work/$link") == /dev/pts/* ]] || fail "zuvsim made no pseudo-terminal at $link"
done

status=0
HOME=$work XDG_STATE_HOME=$work/state LC_ALL=C.UTF-8 timeout 60 \
  "$bin/zuvcfg" --com1 "$work/com1" --com2 "$work/com2" --show \
  >"$work/show.out" 2>"$work/show.err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/show.err"; fail "--show exited with $status"; }
for line in '  ZUV Configuration v1.07         COM1      "ZUV"                Comm Link OK' \
            '  MYCall [xxxxxx][-n]             NOCALL' \
            '  ├- POSition [n]*"PER"           60             (00:01:00 hh:mm:ss)'; do
  grep -qxF "$line" "$work/show.out" || { cat "$work/show.out"; fail "--show printed no line: $line"; }
done
echo "package $(basename "$deb") installs and runs"

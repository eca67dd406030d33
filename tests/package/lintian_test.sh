#!/usr/bin/env bash
# lintian on the Debian package of the build folder with every tag shown (-I -E --pedantic):
# any tag fails the test but those known to be no fault of the package, each named below with
# the reason. Skipped (exit 77) where lintian is not installed.
# Usage: lintian_test.sh CPACK BUILD_DIR VERSION SOURCE_DIR
set -euo pipefail
cpack=$1 build=$2 version=$3 src=$4
command -v lintian >/dev/null ||
  { echo "lintian is not installed (scripts/deps.sh test installs it)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/make_deb.sh"
deb=$(make_deb "$cpack" "$build" "$work/out" "$version")

status=0
lintian -I -E --pedantic --fail-on none "$deb" >"$work/tags" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { cat "$work/err" "$work/tags"; echo "FAIL: lintian exited $status"; exit 1; }
cat "$work/tags"
# lintian reads every run of printable bytes in a program as text, so the tail of one string
# joined to the next ("onthe"), or a string the compiler cut into the operands of its
# instructions ("defauL"), reads as a misspelling. A misspelt word is a fault only where the
# program's sources spell it so.
: >"$work/faults"
while IFS= read -r tag; do
  if [[ $tag =~ ^I:\ zuvcfg:\ spelling-error-in-binary\ ([^ ]+)\  ]]; then
    grep -rqiw -- "${BASH_REMATCH[1]}" "$src"/{console,config,link,screen,platform,sim} || continue
  fi
  echo "$tag" >>"$work/faults"
done <"$work/tags"
if [ -s "$work/faults" ]; then
  echo "FAIL: lintian tags of the package:"
  cat "$work/faults"
  exit 1
fi
echo "lintian: no tag on $(basename "$deb") but the known ones above"

#!/usr/bin/env bash
# --help, the man page and the README agree: every option --help lists is in the man page's
# SYNOPSIS, and the README's fleet-cloning loop is the man page's, line for line.
# Usage: docs_test.sh ZUVCFG SOURCE_DIR
set -euo pipefail
zuvcfg=$1 src=$2
status=0
# The man page as text: no font changes, "\-" as "-".
man_text() { sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' "$src/man/zuvcfg.1"; }
synopsis=$(man_text | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p')
for option in $("$zuvcfg" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p'); do
  grep -qE -- "(^|[ [|.])$option( |\]|$)" <<<"$synopsis" ||
    { echo "FAIL: $option is in --help but not in the man page's SYNOPSIS"; status=1; }
done
# The loop from "for port in" to "done", its indent taken away.
loop() { sed -n '/for port in/,/^ *done/p' | sed 's/^ *//'; }
readme=$(loop <"$src/README.md")
man=$(man_text | loop)
[ -n "$readme" ] || { echo "FAIL: no cloning loop in README.md"; status=1; }
[ "$readme" = "$man" ] ||
  { echo "FAIL: the cloning loops differ:"; diff <(echo "$readme") <(echo "$man") || true; status=1; }
exit "$status"

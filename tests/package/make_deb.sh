# Sourced by the package tests. make_deb CPACK BUILD_DIR OUT_DIR VERSION builds the Debian
# package of the build folder into OUT_DIR and prints its path; on failure it shows cpack's
# output and returns 1.
make_deb() {
  local cpack=$1 build=$2 out=$3 version=$4
  local deb=$out/zuvcfg_${version}_$(dpkg --print-architecture).deb
  (cd "$build" && "$cpack" --config CPackConfig.cmake -G DEB -B "$out") >"$out.log" 2>&1 ||
    { cat "$out.log" >&2; echo "FAIL: cpack" >&2; return 1; }
  [ -f "$deb" ] || { echo "FAIL: no $(basename "$deb") in: $(ls "$out")" >&2; return 1; }
  echo "$deb"
}

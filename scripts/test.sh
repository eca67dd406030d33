#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests: the suite as built, the fault
# soak, clang-tidy over the program's sources, the Windows build under wine
# (scripts/windows_test.sh: skipped, saying why, when wine or mingw-w64 cannot be installed),
# the browser build under node and the page in chromium (scripts/web_test.sh: skipped, saying
# why, when emscripten or chromium cannot be installed),
# the suite again under AddressSanitizer and UndefinedBehaviorSanitizer (leaks included), the
# fleet tests under ThreadSanitizer, then the fuzzers side by side for a bounded time each
# (ZUV_FUZZ_SECONDS, 60 by default). Any failure, tidy finding, sanitizer report or fuzzer
# finding fails the run. Every stage prints its time.
#
# The suites mostly wait on a 4800-baud line, so they run more tests at a time than there are
# cores, and the next stage's compiling runs beside them at the lowest priority: a test that
# wakes to time a wait takes the processor from the compiler at once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
test_jobs=$((2 * jobs + 4))
fuzz_seconds=${ZUV_FUZZ_SECONDS:-60}
run_start=$SECONDS

# stage NAME CMD...: runs CMD under a heading, then prints how long it took.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  echo "-- $name: $((SECONDS - start)) s"
}

# beside NAME CMD...: starts CMD in the background at the lowest priority, its output kept
# until joined; joined NAME waits for it, shows its output and fails if it failed.
declare -A beside_pid beside_start
beside() {
  local name=$1
  shift
  beside_start[$name]=$SECONDS
  (
    renice -n 19 "$BASHPID" >/dev/null
    "$@"
  ) >"build/beside-$name.log" 2>&1 </dev/null &
  beside_pid[$name]=$!
}
joined() {
  local name=$1 status=0
  wait "${beside_pid[$name]}" || status=$?
  unset "beside_pid[$name]"
  echo "== $name (beside the stage before)"
  cat "build/beside-$name.log"
  echo "-- $name: $((SECONDS - ${beside_start[$name]})) s, from its start beside the stage before"
  [ "$status" -eq 0 ] || {
    echo "$name failed"
    exit 1
  }
}
trap 'for p in "${beside_pid[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# Sanitizer builds: no optimisation to wait for and line tables only, which is all a report's
# stack needs; their tests wait on the line, not on the code.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 -g1 -DNDEBUG")
# ThreadSanitizer slows unoptimised code down too much for the fleet's time limits.
tsan_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
asan_env=(ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)

build_main() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON >/dev/null
  cmake --build build
}
tidy() {
  # The program's own sources, with the checks of .clang-tidy; any finding fails the run.
  run-clang-tidy -p build -quiet -j "$jobs" "$(pwd)/(cli|console|files|config|link|screen|platform|sim|bench)/" \
    >build/clang-tidy.log 2>&1 || { grep -E "(error|warning):" build/clang-tidy.log; return 1; }
  echo "clang-tidy: no findings"
}
build_asan() {
  cmake -S . -B build-asan -G Ninja "${sanitizer_flags[@]}" -DZUV_WERROR=ON \
    -DZUV_SANITIZE=address,undefined >/dev/null
  cmake --build build-asan
}
build_tsan() {
  # --apply runs one thread per unit; only its tests need the race check.
  cmake -S . -B build-tsan -G Ninja "${tsan_flags[@]}" -DZUV_WERROR=ON \
    -DZUV_SANITIZE=thread >/dev/null
  cmake --build build-tsan --target zuvcfg zuvsim e2e_tests
}
build_fuzz() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DZUV_FUZZ=ON >/dev/null
  cmake --build build-fuzz --target replies_fuzzer commands_fuzzer sim_fuzzer config_file_fuzzer
}
# zuvcfg.exe as the README builds it for Windows users: Release, stripped of debug sections
# and symbols (its other tests run under wine in the Windows stage).
build_win_release() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
    { echo "skipped: mingw-w64 is not installed"; return 0; }
  cmake -S . -B build-winrel -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DZUV_TESTS=OFF -DZUV_WERROR=ON >/dev/null
  cmake --build build-winrel --target zuvcfg
  cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DEXE=build-winrel/zuvcfg.exe \
    -P tests/windows/stripped_test.cmake
  echo "zuvcfg.exe (Release): $(stat -c %s build-winrel/zuvcfg.exe) bytes, stripped"
}
# The ASan suite starts its longest tests first, as the suite before it timed them.
seed_costs() {
  mkdir -p build-asan/Testing/Temporary
  cp build/Testing/Temporary/CTestCostData.txt build-asan/Testing/Temporary/ 2>/dev/null || true
}
fuzz() {
  local f pids=() status=0 failed=()
  for f in replies commands sim config_file; do
    mkdir -p "build-fuzz/work-$f"
    ./build-fuzz/tests/${f}_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      "build-fuzz/work-$f" "tests/fuzz/corpus/$f" >"build-fuzz/$f.log" 2>&1 </dev/null &
    pids+=($!)
  done
  local i=0
  for f in replies commands sim config_file; do
    wait "${pids[$i]}" || failed+=("$f")
    i=$((i + 1))
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "build-fuzz/$f.log" |
      sed "s/^/$f: /"
  done
  for f in "${failed[@]}"; do
    tail -n 60 "build-fuzz/$f.log"
    echo "${f}_fuzzer failed"
    status=1
  done
  rm -rf build-fuzz/work-*
  return "$status"
}

stage build build_main
beside clang-tidy tidy
# The fault soak is a stage of its own, below.
stage tests ctest --test-dir build --output-on-failure -j "$test_jobs" -E '^FaultSoak\.'
joined clang-tidy
# The soak waits on its lines too: the ThreadSanitizer build and the Windows Release build go
# beside it, and are over before the Windows stage, whose clock tests want the machine.
# ctest says "No tests were found" and passes where the soak is not built.
beside "ThreadSanitizer build" build_tsan
beside "Windows Release build" build_win_release
beside "browser build" scripts/web_test.sh build
stage "fault soak" ctest --test-dir build --output-on-failure -j "$test_jobs" -R '^FaultSoak\.'
joined "ThreadSanitizer build"
joined "Windows Release build"
joined "browser build"

# Each prints its own heading and time, or why it was skipped.
scripts/windows_test.sh
scripts/web_test.sh

stage "AddressSanitizer and UndefinedBehaviorSanitizer build" build_asan
seed_costs
if [ "$fuzz_seconds" -gt 0 ]; then beside "fuzzer build" build_fuzz; fi
stage "tests under AddressSanitizer and UndefinedBehaviorSanitizer" \
  env "${asan_env[@]}" ctest --test-dir build-asan --output-on-failure -j "$test_jobs" -E '^FaultSoak\.'
stage "fleet tests under ThreadSanitizer" \
  env TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" -R '^(Fleet|ApplyInterrupted)\.'

if [ "$fuzz_seconds" -gt 0 ]; then
  joined "fuzzer build"
  stage "fuzzers, ${fuzz_seconds} s each, side by side" fuzz
fi
echo "== all tests passed in $((SECONDS - run_start)) s"

#!/usr/bin/env bash
# Builds everything with warnings as errors and runs all tests: the suite as built, clang-tidy
# over the program's sources, the Windows build under wine (scripts/windows_test.sh: skipped,
# saying why, when wine or mingw-w64 cannot be installed), the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer (leaks included), the fleet tests under
# ThreadSanitizer, the fault soak of --apply (about two minutes), then each fuzzer for a
# bounded time (ZUV_FUZZ_SECONDS, 60 by default). Any failure, tidy finding, sanitizer report
# or fuzzer finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)
fuzz_seconds=${ZUV_FUZZ_SECONDS:-60}

echo "== build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs" -E '^FaultSoak\.'

echo "== clang-tidy"
# The program's own sources, with the checks of .clang-tidy; any finding fails the run.
run-clang-tidy -p build -quiet -j "$jobs" "$(pwd)/(console|config|link|screen|platform|sim|bench)/" \
  >build/clang-tidy.log 2>&1 || { grep -E "(error|warning):" build/clang-tidy.log; exit 1; }
echo "clang-tidy: no findings"

scripts/windows_test.sh

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON \
  -DZUV_SANITIZE=address,undefined >/dev/null
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^FaultSoak\.'

echo "== fleet tests under ThreadSanitizer"
# --apply runs one thread per unit; only its tests need the race check.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZUV_WERROR=ON \
  -DZUV_SANITIZE=thread >/dev/null
cmake --build build-tsan --target zuvcfg zuvsim e2e_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R '^(Fleet|ApplyInterrupted)\.'

echo "== fault soak of --apply"
# Eight units under faults, round after round; ZUV_SOAK_ROUNDS=200 runs 200 rounds.
ctest --test-dir build --output-on-failure -R '^FaultSoak\.'

if [ "$fuzz_seconds" -gt 0 ]; then
  echo "== fuzzers, ${fuzz_seconds} s each"
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZUV_FUZZ=ON >/dev/null
  cmake --build build-fuzz --target replies_fuzzer commands_fuzzer sim_fuzzer
  for f in replies commands sim; do
    work=$(mktemp -d)
    status=0
    ./build-fuzz/tests/${f}_fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      "$work" "tests/fuzz/corpus/$f" >"$work.log" 2>&1 || status=$?
    grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec|Done)" "$work.log" | sed "s/^/$f: /"
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$work.log"
      echo "${f}_fuzzer failed"
      exit 1
    fi
    rm -rf "$work" "$work.log"
  done
fi
echo "== all tests passed"

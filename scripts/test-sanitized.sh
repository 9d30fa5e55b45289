#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in build-sanitized/ (no benchmarks) and runs it; any sanitizer report fails
# the test that caused it. Leaks inside system libraries are suppressed by
# scripts/lsan-suppressions.txt. The libraries compile file by file here (not
# as unity sources), so a file that leans on an include of its batch fails to
# build. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# -O1 keeps the build short and the stacks readable; the suite stays fast.
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DSARVEL_SANITIZE=ON -DSARVEL_BUILD_BENCH=OFF -DSARVEL_UNITY_BUILD=OFF "$@"
cmake --build build-sanitized
export QT_QPA_PLATFORM=offscreen
# The tests labelled slow (the nonlinear stability on the default dome, and
# CalculiX on its deck: minutes of arithmetic each under the sanitizers) run in
# the release suite; the nonlinear solver's own tests run here.
ctest --test-dir build-sanitized --output-on-failure -j "$(nproc)" -LE slow
echo "Sanitized suite passed (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer)."

#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitized/ (no benchmarks) and runs every
# test; any sanitizer report fails the test that caused it. Leaks inside
# system libraries are suppressed by scripts/lsan-suppressions.txt. Each
# library compiles as one unity source, so two file-private names that clash
# anywhere in a library fail the build. The structural solver's library is
# built as released (see src/structure/CMakeLists.txt); its own tests run on a
# sanitized copy. Extra arguments go to CMake.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0"
# -O1 keeps the build short and the stacks readable; the suite stays fast.
cmake -S . -B build-sanitized -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
  -DSARVEL_SANITIZE=ON -DSARVEL_BUILD_BENCH=OFF -DSARVEL_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 "$@"
cmake --build build-sanitized
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-sanitized --output-on-failure -j "$(nproc)"
echo "Sanitized suite passed (AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer)."

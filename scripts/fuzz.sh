#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs
# each over its seed corpus in fuzz/corpus/NAME, then for SECONDS more
# (default 15; CI uses the default, run longer by hand: scripts/fuzz.sh 600).
# Optional further arguments name the targets to run. New inputs go to
# build-fuzz/corpus/NAME, findings to build-fuzz/findings/; an input that
# found a fault belongs in fuzz/corpus/NAME once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(number_parse_fuzz round_trip_fuzz obj_reader_fuzz stl_reader_fuzz cleaning_fuzz sweep_range_fuzz sweep_table_fuzz
           plan_options_fuzz design_file_fuzz)
fi

scripts/install-deps.sh
cxx="$(command -v clang++-14 || command -v clang++)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DSARVEL_BUILD_FUZZ=ON -DSARVEL_BUILD_GUI=OFF -DSARVEL_BUILD_TESTS=OFF -DSARVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build-fuzz/findings
# One target: its corpus, then the time budget; prints its executions or its finding.
run_target() {
  local t=$1 log="build-fuzz/$1.log" runs seeds
  mkdir -p "build-fuzz/corpus/$t"
  if build-fuzz/fuzz/"$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-" \
       "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    seeds="$(find "fuzz/corpus/$t" -type f | wc -l)"
    echo "fuzz $t: ${runs} executions in ${seconds} s after ${seeds} seed inputs, no finding"
  else
    echo "fuzz $t: FINDING (see $log and build-fuzz/findings/)" >&2
    tail -n 40 "$log" >&2
    return 1
  fi
}

# The targets run side by side, one per core.
status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit "$status"

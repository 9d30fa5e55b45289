#!/usr/bin/env bash
# Installs what is needed, then builds the program and every test once, under
# AddressSanitizer and UndefinedBehaviorSanitizer with warnings as errors, and
# runs every test there (scripts/test-sanitized.sh): the suite, the window's
# tests on Qt's offscreen platform (no display needed), the slow structural
# tests with CalculiX, and each fuzz target over its seed corpus. Fuzzing
# beyond the seeds (clang's libFuzzer) is scripts/fuzz.sh. For a quick loop
# while working: scripts/build.sh && QT_QPA_PLATFORM=offscreen ctest --test-dir build
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/test-sanitized.sh -DSARVEL_WERROR=ON

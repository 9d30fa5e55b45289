#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the suite (the
# window's tests run with Qt's offscreen platform, so no display is needed),
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer (the
# code under test instrumented, the test bodies not), and a
# short run of every fuzz target. For a quick loop while working:
# scripts/build.sh && QT_QPA_PLATFORM=offscreen ctest --test-dir build
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DSARVEL_WERROR=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc)"
scripts/test-sanitized.sh
scripts/fuzz.sh

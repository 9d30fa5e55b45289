#!/usr/bin/env bash
# Configures and builds the project in build/ (Release, Ninja). Extra
# arguments go to CMake, for example -DSARVEL_BUILD_BENCH=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build

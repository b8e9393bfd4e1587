#!/usr/bin/env bash
# Installs what is missing, builds the package and runs every test through CTest.
# Benchmarks (label bench) are built but not run here: ./tools/run-benchmarks.sh runs them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./tools/install-deps.sh

jobs=$(nproc)
build=build/test

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE bench

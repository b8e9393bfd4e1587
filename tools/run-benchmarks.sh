#!/usr/bin/env bash
# Builds the package with optimisation and runs the benchmarks (CTest label bench).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./tools/install-deps.sh --tests
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOURSE_BENCHMARKS=ON
cmake --build build/bench -j "$(nproc)"
ctest --test-dir build/bench -L bench --output-on-failure -V

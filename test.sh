#!/usr/bin/env bash
# Installs what is missing, checks the C++ files' format, builds the package and runs every test
# through CTest, twice: a normal build, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
# Benchmarks (label bench) are built but not run here: ./tools/run-benchmarks.sh runs them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./tools/install-deps.sh --tests

# Every C++ file as clang-format writes it (.clang-format), before anything is built.
echo "=== format check"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

jobs=$(nproc)

run_suite() {
    local build=$1
    shift
    echo "=== $build: configure and build"
    cmake -S . -B "$build" -G Ninja "$@"
    cmake --build "$build" -j "$jobs"
    echo "=== $build: tests"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE bench
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DCOURSE_SANITIZE=ON -DCOURSE_BENCHMARKS=OFF

echo "=== short fuzz runs"
./tools/fuzz.sh 20

#!/usr/bin/env bash
# Builds the package with optimisation, runs the benchmarks (CTest label bench) and ends with
# every goal line they printed ("goal, WHAT: RATIO (goal at most LIMIT): met | NOT met") and
# how many are met. The exit code is 0 when the benchmarks ran, whatever the goals say: a
# benchmark measures, it does not pass or fail.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./tools/install-deps.sh --tests
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOURSE_BENCHMARKS=ON
cmake --build build/bench -j "$(nproc)"
log=build/bench/benchmarks.log
ctest --test-dir build/bench -L bench --output-on-failure -V | tee "$log"
echo
echo "=== goals"
# ctest -V prefixes each line of a test's output with the test's number and ": "; the console
# reporter's colour codes may stand before the goal.
goals=$(sed -E 's/\x1b\[[0-9;]*m//g' "$log" | sed -n -E 's/^[0-9]+: (goal, .*)$/\1/p')
if [[ -z "$goals" ]]; then
    echo "no benchmark printed a goal" >&2
    exit 1
fi
echo "$goals"
met=$(grep -c ': met$' <<<"$goals" || true)
total=$(wc -l <<<"$goals")
echo "met: $met of $total"

#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each one for a bounded time.
#   tools/fuzz.sh            every harness for 15 seconds (what ./test.sh runs)
#   tools/fuzz.sh 600        every harness for ten minutes
#   tools/fuzz.sh 600 ini    one harness (fuzz_ini) for ten minutes
# New inputs found go to a scratch folder, not into the repo's seed corpora; a crash leaves its
# input as crash-* in build/fuzz/artifacts and makes the script fail.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

seconds=${1:-15}
only=${2:-}
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCOURSE_FUZZ=ON -DCOURSE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzzers

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

status=0
pids=()
names=()
# Every harness the build made (one per lesson among them), with its seeds from fuzz/corpus/<name>/
# where there are any.
for harness in "$build"/fuzz/fuzz_*; do
    [[ -f "$harness" && -x "$harness" ]] || continue
    name=${harness##*/fuzz_}
    [[ -z "$only" || "$only" == "$name" ]] || continue
    scratch=$(mktemp -d)
    seeds=()
    if [[ -d "fuzz/corpus/$name" ]]; then
        seeds=("fuzz/corpus/$name")
    else
        echo "fuzz_$name: no seeds in fuzz/corpus/$name, starting from nothing"
    fi
    "$harness" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$name-" "$scratch" "${seeds[@]}" \
        >"$build/fuzz-$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
for i in "${!pids[@]}"; do
    name=${names[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$build/fuzz-$name.log" | grep -Eo '[0-9]+$' || echo '?')
        echo "fuzz_$name: ${runs} executions in ${seconds} s, no crash"
    else
        echo "fuzz_$name: FAILED, see $build/fuzz-$name.log" >&2
        tail -40 "$build/fuzz-$name.log" >&2
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer: scripts/fuzz.sh [HARNESS[,HARNESS...]|all [SECONDS]]
#
# Builds the harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz, or $MORVANE_FUZZ_BUILD), then runs
# the harnesses named (default: every one) for SECONDS (default 60) each, at
# most $MORVANE_FUZZ_JOBS (default 3) at once. Extra libFuzzer options may be
# given in $MORVANE_FUZZ_OPTIONS. The harnesses write their inputs and outputs
# under $TMPDIR, which defaults to /dev/shm where there is one: saves flush
# to disk, and on a disk that would make the run wait instead of fuzz.
#
# Afterwards the inputs that found new coverage are merged into
# fuzz/corpus/HARNESS, which is minimised again so that it stays small; every
# input that crashed, hung or ran out of memory is copied to
# fuzz/regressions/HARNESS, where the replay tests pick it up: fix the fault,
# then commit the file. The log of each run is in BUILD/fuzz-runs/HARNESS/.
set -euo pipefail
cd "$(dirname "$0")/.."

harness=${1:-all}
seconds=${2:-60}
jobs=${MORVANE_FUZZ_JOBS:-3}
build_dir=${MORVANE_FUZZ_BUILD:-build-fuzz}
read -r -a extra_options <<<"${MORVANE_FUZZ_OPTIONS:-}"
limits=(-rss_limit_mb=2048 -timeout=10)

all_harnesses() {
    for source in fuzz/*.cpp; do
        name=$(basename "$source" .cpp)
        [ "$name" != replay_main ] && echo "$name"
    done
}

if [ "$harness" = all ]; then
    mapfile -t harnesses < <(all_harnesses)
else
    IFS=, read -r -a harnesses <<<"$harness"
    for name in "${harnesses[@]}"; do
        if [ ! -f "fuzz/$name.cpp" ] || [ "$name" = replay_main ]; then
            echo "fuzz.sh: no harness $name; there are: $(all_harnesses | tr '\n' ' ')" >&2
            exit 2
        fi
    done
fi
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

scripts/install-dependencies.sh --fuzzing
compiler=$(command -v clang++-14 || command -v clang++)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$compiler" -DMORVANE_FUZZING=ON -DMORVANE_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" --target "${harnesses[@]/#/fuzz_}"

# Runs one harness, merges its finds into the corpus and keeps its failures.
fuzz_one() {
    local name=$1
    local fuzzer=$build_dir/fuzz/fuzz_$name
    local corpus=fuzz/corpus/$name
    local regressions=fuzz/regressions/$name
    local run=$build_dir/fuzz-runs/$name
    rm -rf "$run"
    mkdir -p "$run/new" "$run/merged" "$run/findings" "$corpus"

    local timing=()
    [ -x /usr/bin/time ] && timing=(/usr/bin/time -f '%U %S' -o "$run/cpu")
    "${timing[@]}" "$fuzzer" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$run/findings/" "${extra_options[@]}" "$run/new" "$corpus" \
        >"$run/fuzz.log" 2>&1 || true

    # Minimised by edges alone, not by how often each edge ran, so that the
    # committed corpus stays small; fuzzing finds the counts again quickly.
    "$fuzzer" "${limits[@]}" -merge=1 -use_counters=0 "$run/merged" "$corpus" "$run/new" \
        >"$run/merge.log" 2>&1
    find "$corpus" -maxdepth 1 -type f -delete
    find "$run/merged" -maxdepth 1 -type f -exec cp {} "$corpus"/ \;

    local findings=0
    for finding in "$run/findings"/*; do
        [ -f "$finding" ] || continue
        mkdir -p "$regressions"
        cp "$finding" "$regressions/"
        findings=$((findings + 1))
    done

    local executions coverage cpu="?"
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/fuzz.log" | tail -n 1)
    coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$run/fuzz.log" | tail -n 1)
    [ -f "$run/cpu" ] && cpu=$(awk '{ printf "%.0f", $1 + $2 }' "$run/cpu")
    printf '%-22s executions %-10s %-22s cpu %ss corpus %s findings %s\n' "$name" \
        "${executions:-?}" "${coverage:-cov: ?}" "$cpu" "$(find "$corpus" -type f | wc -l)" \
        "$findings"
}

for name in "${harnesses[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    fuzz_one "$name" &
done
wait

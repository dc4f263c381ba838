#!/bin/sh
# Compares ImportScore with Csound's own reading and sorting of the same
# score of a million notes.
#
# Usage: bench/csound_sort_compare.sh [BUILD_DIRECTORY]
# The build directory (default: build) must hold bench/csound_text_bench.
set -eu

build=${1:-build}
bench="$build/bench/csound_text_bench"
if [ ! -x "$bench" ]; then
    echo "$bench is missing; build the target csound_text_bench first" >&2
    exit 1
fi
if ! command -v csound > /dev/null 2>&1; then
    echo "csound is not installed" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
score="$work/million.sco"
orchestra="$work/silent.orc"

# The benchmark writes the score through ExportScore, leaves it at $score and
# reads it back through ImportScore; the median real time of an import counts.
import_ms=$(MORVANE_BENCH_SCORE="$score" "$bench" --benchmark_filter='^importScore' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2> /dev/null |
    awk -F, '$1 ~ /importScore.*_median/ { print $3; exit }')

# Instruments that do nothing, at one control period a second, so that Csound
# spends its time on the score and not on performing it.
printf 'sr = 1000\r\nkr = 1\r\nksmps = 1000\r\nnchnls = 1\r\ninstr 1, 2, 3, 4\r\nendin\r\n' \
    > "$orchestra"

# -m128 keeps only Csound's timing messages. Its elapsed times count from its
# start; the score's reading and sorting lies between the orchestra compile
# and the end of the sort.
csound_log="$work/csound.log"
csound -n -d -m128 "$orchestra" "$score" > "$csound_log" 2>&1 || true
elapsed() {
    grep -a "Elapsed time at end of $1" "$csound_log" | sed 's/.*real: *\([0-9.]*\)s.*/\1/'
}
compile_s=$(elapsed "orchestra compile")
sort_s=$(elapsed "score sort")
if [ -z "$import_ms" ] || [ -z "$compile_s" ] || [ -z "$sort_s" ]; then
    echo "a measurement is missing; Csound said:" >&2
    cat "$csound_log" >&2
    exit 1
fi

awk -v import_ms="$import_ms" -v compile_s="$compile_s" -v sort_s="$sort_s" 'BEGIN {
    csound_ms = (sort_s - compile_s) * 1000
    printf "ImportScore, 1000000 notes:          %8.1f ms\n", import_ms
    printf "Csound reading and sorting the same: %8.1f ms\n", csound_ms
    printf "Csound / ImportScore:                %8.1f\n", csound_ms / import_ms
}'

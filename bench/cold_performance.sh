#!/bin/sh
# The score server as a user meets it: whole processes that start, read a
# file and end, each timed beside the program that does the same work in
# the same run (Csound 6 for a score text, Python's mido for a MIDI file),
# peak memory against an empty run, memory and time of a score text read
# twice into one score and of a score emptied and filled again against one
# read, and the in-process figures of the Google benchmarks. Prints each
# figure and ratio, and the machine's load.
#
# The score text import and Csound run by turns, so that a change in the
# machine's load meets both alike: once on every core, and once with both
# pinned to the same two cores (taskset), where the import reads on two
# threads.
#
# Usage: bench/cold_performance.sh [BUILD_DIRECTORY]
# The build directory (default: build) must hold bin/ and bench/.
# MORVANE_BENCH_RUNS sets the runs of each timed command (default 5).
# MORVANE_BENCH_CORES names the two cores of the pinned runs, as taskset
# takes them (default: the last two this process may use).
# scripts/install-dependencies.sh --benchmarks installs hyperfine and mido.
set -eu

build=$(cd "${1:-build}" && pwd)
runs=${MORVANE_BENCH_RUNS:-5}
for tool in hyperfine csound taskset /usr/bin/time /usr/bin/python3; do
    if ! command -v "$tool" > /dev/null 2>&1; then
        echo "$tool is missing" >&2
        exit 1
    fi
done
if ! /usr/bin/python3 -c 'import mido' 2> /dev/null; then
    echo "python3-mido is missing" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry"
"$build/bin/morvane-register" PALVERO.DLL > /dev/null 2>&1
script="$build/bin/morvane-script"

load() {
    cut -d' ' -f1-3 /proc/loadavg
}
echo "$(nproc) cores; load average at the start: $(load)"

# A script for the script host: a new score, then the given statements.
write_script() {
    name=$1
    shift
    printf 'Set score = CreateObject("PALVERO.CSOUND")\n' > "$work/$name.vbs"
    for statement in "$@"; do
        printf '%s\n' "$statement" >> "$work/$name.vbs"
    done
}

# Scores of a million and of a hundred thousand notes of six p-fields over
# four instruments, as Csound score text; the archive and MIDI files are
# made from them by the score server's own exports.
/usr/bin/python3 - "$work" << 'EOF'
import sys
for count, name in ((1_000_000, "million"), (100_000, "hundred_thousand")):
    with open(f"{sys.argv[1]}/{name}.sco", "w", newline="") as out:
        out.write("f1 0 4096 10 1\r\n")
        for i in range(count):
            out.write("i  %d %.9g %.9g %.9g %d %.9g\r\n" % (
                1 + i % 4, i * 0.125, 0.25 + (i % 7) * 0.125, 6 + (i % 48) / 12.0,
                60 + i % 30, (i % 21 - 10) / 10.0))
EOF
write_script make_files \
    "score.Import \"$work/million.sco\"" \
    "score.Export \"$work/million.osc\"" \
    "score.ExportMidi \"$work/million.mid\"" \
    "score.NoteCount = 0" \
    "score.Import \"$work/hundred_thousand.sco\"" \
    "score.ExportMidi \"$work/hundred_thousand.mid\""
"$script" "$work/make_files.vbs" > /dev/null

write_script empty
write_script import_sco "score.Import \"$work/million.sco\""
write_script import_sco_twice "score.Import \"$work/million.sco\"" \
    "score.Import \"$work/million.sco\""
write_script import_empty_refill "score.Import \"$work/million.sco\"" "score.NoteCount = 0" \
    "score.Import \"$work/million.sco\"" "score.NoteCount = 0" \
    "score.Import \"$work/million.sco\""
write_script import_osc "score.Import \"$work/million.osc\""
write_script import_mid "score.ImportMidi \"$work/million.mid\""
write_script midi_round_trip \
    "score.ImportMidi \"$work/hundred_thousand.mid\"" \
    "score.ExportMidi \"$work/round_trip.mid\""
printf 'import sys, mido\nmido.MidiFile(sys.argv[1]).save(sys.argv[2])\n' > "$work/mido_round_trip.py"
# Instruments that do nothing, at one control period a second, so that
# Csound spends its time on the score.
printf 'sr = 1000\r\nkr = 1\r\nksmps = 1000\r\nnchnls = 1\r\ninstr 1, 2, 3, 4\r\nendin\r\n' \
    > "$work/silent.orc"

# The median seconds of each named command of a hyperfine run.
timed() {
    output=$1
    shift
    hyperfine --style none --warmup 1 --runs "$runs" --ignore-failure \
        --export-json "$work/$output.json" "$@" > /dev/null 2>&1
}
median() {
    /usr/bin/python3 -c '
import json, sys
for result in json.load(open(sys.argv[1]))["results"]:
    if result["command"] == sys.argv[2]:
        print(result["median"])' "$work/$1.json" "$2"
}
# The median peak resident set in kilobytes of a command run three times.
peak_kb() {
    for run in 1 2 3; do
        /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1
    done | sort -n | sed -n 2p
}

# The median seconds of commands run by turns, after one run of each:
# by_turns NAME COMMAND... writes NAME.1, NAME.2 and so on, one per command.
by_turns() {
    name=$1
    shift
    /usr/bin/python3 - "$work/$name" "$runs" "$@" << 'EOF'
import shlex, statistics, subprocess, sys, time
out, runs, commands = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
def seconds(command):
    start = time.perf_counter()
    subprocess.run(shlex.split(command), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start
times = [[] for command in commands]
for run in range(runs + 1):
    for which, command in enumerate(commands):
        taken = seconds(command)
        if run > 0:
            times[which].append(taken)
for which in range(len(commands)):
    with open(f"{out}.{which + 1}", "w") as file:
        file.write(f"{statistics.median(times[which])}\n")
EOF
}
cores=${MORVANE_BENCH_CORES:-$(/usr/bin/python3 -c '
import os
print(",".join(map(str, sorted(os.sched_getaffinity(0))[-2:])))')}
csound_command="csound --syntax-check-only -d -m0 $work/silent.orc $work/million.sco"
echo "load average before the score text runs: $(load)"
by_turns score_text "$script $work/import_sco.vbs" "$csound_command"
by_turns score_text_pinned "taskset -c $cores $script $work/import_sco.vbs" \
    "taskset -c $cores $csound_command"
echo "load average after them: $(load)"
timed midi -n script "$script $work/midi_round_trip.vbs" \
    -n mido "/usr/bin/python3 $work/mido_round_trip.py $work/hundred_thousand.mid $work/mido.mid"
timed archive -n script "$script $work/import_osc.vbs" -n empty "$script $work/empty.vbs"
by_turns repeated "$script $work/import_sco.vbs" "$script $work/import_sco_twice.vbs" \
    "$script $work/empty.vbs"

empty_kb=$(peak_kb "$script" "$work/empty.vbs")
osc_kb=$(peak_kb "$script" "$work/import_osc.vbs")
mid_kb=$(peak_kb "$script" "$work/import_mid.vbs")
sco_kb=$(peak_kb "$script" "$work/import_sco.vbs")
sco_twice_kb=$(peak_kb "$script" "$work/import_sco_twice.vbs")
refill_kb=$(peak_kb "$script" "$work/import_empty_refill.vbs")
osc_bytes=$(stat -c %s "$work/million.osc")

# The median of a Google benchmark's counter.
counter() {
    "$build/bench/$1" --benchmark_filter="$2" --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true --benchmark_format=json 2> /dev/null |
        /usr/bin/python3 -c '
import json, sys
for entry in json.load(sys.stdin)["benchmarks"]:
    if entry.get("aggregate_name") == "median":
        print(entry[sys.argv[1]])
        break' "$3"
}
note_add=$(counter score_dispatch_bench 'noteAddIntoAFreshScore' items_per_second)
piano_roll=$(counter score_window_bench 'renderPianoRollOfAMillionNotes$' real_time)
piano_roll_changed=$(counter score_window_bench 'renderPianoRollOfChangedNotes$' real_time)
iterate=$(counter brevok_iterate_bench 'wholeIterate/scoreServerInProcess' items_per_second)

/usr/bin/python3 - "$(cat "$work/score_text.1")" "$(cat "$work/score_text.2")" \
    "$(cat "$work/score_text_pinned.1")" "$(cat "$work/score_text_pinned.2")" "$cores" \
    "$(median midi script)" "$(median midi mido)" "$(median archive script)" \
    "$(median archive empty)" "$osc_bytes" "$empty_kb" "$osc_kb" "$mid_kb" "$note_add" \
    "$piano_roll" "$piano_roll_changed" "$iterate" "$(cat "$work/repeated.1")" \
    "$(cat "$work/repeated.2")" "$(cat "$work/repeated.3")" "$sco_kb" "$sco_twice_kb" \
    "$refill_kb" << 'EOF'
import sys
sco, csound, sco_pinned, csound_pinned = map(float, sys.argv[1:5])
cores = sys.argv[5]
(midi, mido, osc, empty, osc_bytes, empty_kb, osc_kb, mid_kb, note_add,
 roll, roll_changed, iterate, once, twice, repeated_empty, sco_kb, sco_twice_kb,
 refill_kb) = map(float, sys.argv[6:])
notes = 1_000_000
print(f"score text, 1M notes, every core: script import {sco:.3f} s, csound "
      f"--syntax-check-only {csound:.3f} s: {csound / sco:.1f}x")
print(f"score text, 1M notes, both pinned to cores {cores}: script import {sco_pinned:.3f} s, "
      f"csound --syntax-check-only {csound_pinned:.3f} s: {csound_pinned / sco_pinned:.1f}x")
print(f"MIDI round trip, 100k notes: script {midi:.3f} s, mido {mido:.3f} s: {mido / midi:.1f}x")
print(f"peak memory per note, 1M notes (empty run {empty_kb:.0f} KB): "
      f".osc {(osc_kb - empty_kb) * 1024 / notes:.1f} B, MIDI {(mid_kb - empty_kb) * 1024 / notes:.1f} B, "
      f"score text {(sco_kb - empty_kb) * 1024 / notes:.1f} B")
print(f".osc import, cold process: {osc_bytes / 1e6:.1f} MB in {osc - empty:.3f} s "
      f"({osc:.3f} s less an empty run's {empty:.3f} s): {osc_bytes / 1e6 / (osc - empty):.0f} MB/s")
print(f"score text read twice into one score, 1M notes each: peak {sco_twice_kb / 1024:.0f} MB "
      f"against one read's {sco_kb / 1024:.0f} MB: {sco_twice_kb / sco_kb:.2f}x (at most 2.1x); "
      f"{twice - repeated_empty:.3f} s against {once - repeated_empty:.3f} s (less an empty run): "
      f"{(twice - repeated_empty) / (once - repeated_empty):.2f}x (at most 2.2x)")
print(f"read, empty, read, empty, read of 1M notes: peak {refill_kb / 1024:.0f} MB against one "
      f"read's {sco_kb / 1024:.0f} MB: {100 * (refill_kb / sco_kb - 1):+.1f} % (within 10 %)")
print(f"NoteAdd through dispatch into a fresh score: {note_add / 1e6:.1f}M/s")
print(f"piano roll of 1M notes at 1920x1080: {roll:.1f} ms unchanged, {roll_changed:.1f} ms "
      f"after a change")
print(f"Brevok whole Iterate into the score: {iterate / 1e6:.1f}M words/s")
EOF
echo "load average at the end: $(load)"

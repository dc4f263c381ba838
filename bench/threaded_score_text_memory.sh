#!/bin/sh
# What reading a score text on every core asks of the machine beside one
# core, as a user meets it: whole processes of the script host that import a
# score text, pinned to one core (taskset), where the text is read on one
# thread, and on every core this process may use.
#
# Prints the peak resident memory (the median of three runs) of the texts
# with long lines: six function statements of 10 MB among 300,000 notes, a
# sparse file of 3 GB of zero bytes, and one with a line end every 8 MiB;
# then whether a score text of 1,000,000 notes, and one of 1,000,000 notes of
# twelve p-fields, are imported under address-space limits (ulimit -v) from
# below what one thread needs to several hundred MB.
#
# Usage: bench/threaded_score_text_memory.sh [BUILD_DIRECTORY]
# The build directory (default: build) must hold bin/. The sparse files
# take no disk; the others some 200 MB of temporary space.
set -eu

build=$(cd "${1:-build}" && pwd)
for tool in /usr/bin/time taskset truncate /usr/bin/python3; do
    if ! command -v "$tool" > /dev/null 2>&1; then
        echo "$tool is missing" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry"
"$build/bin/morvane-register" PALVERO.DLL > /dev/null 2>&1
script="$build/bin/morvane-script"
one_core=$(/usr/bin/python3 -c 'import os; print(min(os.sched_getaffinity(0)))')

/usr/bin/python3 - "$work" << 'EOF'
import sys
work = sys.argv[1]
def note(i, fields):
    return "i  %d %.9g %.9g %.9g %d %.9g%s\r\n" % (
        1 + i % 4, i * 0.125, 0.25 + (i % 7) * 0.125, 6 + (i % 48) / 12.0,
        60 + i % 30, (i % 21 - 10) / 10.0, " 1 2 3 4 5 6" if fields == 12 else "")
table = "f2 0 1048576 -2" + " 0.5" * 2_499_996 + "\r\n"
with open(f"{work}/long_functions.sco", "w", newline="") as out:
    for i in range(300_000):
        if i % 50_000 == 25_000:
            out.write(table)
        out.write(note(i, 6))
for name, fields in (("million", 6), ("twelve_fields", 12)):
    with open(f"{work}/{name}.sco", "w", newline="") as out:
        out.write("f1 0 4096 10 1\r\n")
        for i in range(1_000_000):
            out.write(note(i, fields))
with open(f"{work}/line_ends.sco", "wb") as out:
    out.truncate(3 << 30)
    for end in range(8 << 20, (3 << 30) + 1, 8 << 20):
        out.seek(end - 1)
        out.write(b"\n")
EOF
truncate -s 3G "$work/zeros.sco"

for name in long_functions zeros line_ends million twelve_fields; do
    printf 'Set score = CreateObject("PALVERO.CSOUND")\nEcho score.Import("%s")\n' \
        "$work/$name.sco" > "$work/$name.vbs"
done

# The median peak resident set in MB of a command run three times.
peak_mb() {
    for run in 1 2 3; do
        /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1
    done | sort -n | sed -n 2p | awk '{ printf "%.1f", $1 / 1024 }'
}

# What an import under an address space of $1 MB gives: "imported", or the
# error the script host reports.
import_within() {
    limit_kb=$(($1 * 1024))
    shift
    result=$( (ulimit -v "$limit_kb" && exec "$@") 2>&1 | head -n 1)
    if [ "$result" = 0 ]; then
        echo imported
    else
        echo "failed: ${result%%:*}"
    fi
}

echo "$(nproc) cores; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-52s %12s %12s\n' "peak memory of the import" "one core" "every core"
for text in "long_functions:six 10 MB function lines and 300,000 notes" \
    "zeros:sparse 3 GB file of zeros" "line_ends:sparse 3 GB file, a line end every 8 MiB"; do
    name=${text%%:*}
    printf '%-52s %9s MB %9s MB\n' "${text#*:}" \
        "$(peak_mb taskset -c "$one_core" "$script" "$work/$name.vbs")" \
        "$(peak_mb "$script" "$work/$name.vbs")"
done

for text in "million:1,000,000 notes" "twelve_fields:1,000,000 notes of twelve p-fields"; do
    name=${text%%:*}
    echo
    printf '%-12s %-22s %-22s %s\n' "ulimit -v" "one core" "every core" "${text#*:}"
    for limit_mb in 60 64 70 80 100 120 150 180 200 250 300 400 600; do
        printf '%-12s %-22s %s\n' "$limit_mb MB" \
            "$(import_within "$limit_mb" taskset -c "$one_core" "$script" "$work/$name.vbs")" \
            "$(import_within "$limit_mb" "$script" "$work/$name.vbs")"
    done
done
echo
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

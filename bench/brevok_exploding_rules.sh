#!/bin/sh
# Times Brevok's Iterate on the rule set that doubles its text every
# generation (axiom A, rule A -> n A A, 40 generations), run as a user runs
# it through the script host, until the run ends by its limit on one
# generation. Prints how long the run took, the failure the script was
# told, the largest the work files grew together while it ran, and what
# they left behind (nothing, when all is well).
#
# Usage: bench/brevok_exploding_rules.sh [BUILD_DIRECTORY] [WORK_DIRECTORY]
# The build directory (default: build) must hold bin/Brevok and
# bin/morvane-script. The work files go to a new directory inside the work
# directory (default: the system's temporary directory, so that the disk
# is the one a user's would be), which is removed at the end, and the run
# is killed after 120 seconds.
set -eu

build=${1:-build}
bin=$(cd "$build/bin" && pwd)
programs="Brevok morvane-script"
work_parent=${2:-${TMPDIR:-/tmp}}
. "$(dirname "$0")/brevok_server.sh"
printf '%s\n' 'Set b = CreateObject("BREVOK.BREVOKIC")' 'b.Axiom = "A"' \
    'b.ReplacementRule("A") = "n A A"' 'b.IterationCount = 40' 'Echo b.Iterate' \
    > exploding.vbs

# The largest size of the two work files together, in megabytes, sampled
# ten times a second.
(
    largest=0
    while :; do
        size=$(du -cm --apparent-size Source.tmp Target.tmp 2> /dev/null | tail -n 1 | cut -f1)
        [ "${size:-0}" -le "$largest" ] || largest=$size
        echo "$largest" > largest.new
        mv largest.new largest.txt
        sleep 0.1
    done
) &
background=$!

echo "$(nproc) cores; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s%N)
timeout 120 "$bin/morvane-script" exploding.vbs > output.txt 2>&1 || true
end=$(date +%s%N)
# The server removes its files when the run ends, before it answers.
sleep 0.3
echo "Iterate ended after $(((end - start) / 1000000)) ms:"
sed 's/^/    /' output.txt
echo "work files at most $(cat largest.txt) MB together"
left=$(ls Source.tmp Target.tmp 2> /dev/null || true)
echo "work files left: ${left:-none}"

#!/bin/sh
# Times two promises of the local server, with Brevok serving
# "BREVOK.BREVOKIC" while another client keeps it running:
#   pipeline  how long "(...) | morvane-script - | cat" goes on after its
#             script has ended, when the script started the server;
#   next      how long after a client is killed in the middle of a long
#             Iterate, or of a long FileOpen (a document holding a score of
#             ten million notes), the next client's script takes to run to
#             its end, next to the same script with nothing to abandon (idle).
#
# Usage: bench/local_server_timings.sh [BUILD_DIRECTORY] [RUNS]
# The build directory (default: build) must hold bin/Brevok and
# bin/morvane-script. Everything runs in a temporary directory with its own
# registry, socket directory and log directory.
set -eu

build=${1:-build}
runs=${2:-5}
bin=$(cd "$build/bin" && pwd)
programs="Brevok morvane-script morvane-register"
work_parent=${TMPDIR:-/tmp}
. "$(dirname "$0")/brevok_server.sh"

now() { date +%s%N; }
milliseconds() { echo $((($2 - $1) / 1000000)); }

# A client that holds one document until stop_keeper, or for at most $1
# seconds: its script reads from a pipe that a sleeping process holds open.
start_keeper() {
    rm -f keeper.fifo
    mkfifo keeper.fifo
    "$bin/morvane-script" - < keeper.fifo > /dev/null &
    keeper=$!
    {
        echo 'Set k = CreateObject("BREVOK.BREVOKIC")'
        echo 'Echo k.IterationCount'
        exec sleep "$1"
    } > keeper.fifo &
    background=$!
}

stop_keeper() {
    kill "$background" 2> /dev/null || true
    wait "$background" 2> /dev/null || true
    background=
    wait "$keeper" || true
}

# The script starts the server, the keeper comes while it waits.
pipeline_once() {
    rm -f script.end
    { echo 'Set d = CreateObject("BREVOK.BREVOKIC")'; sleep 2; echo 'Echo "A"'; } |
        { "$bin/morvane-script" -; now > script.end; } | cat > /dev/null &
    pipeline=$!
    sleep 1
    start_keeper 10
    wait "$pipeline"
    ended=$(now)
    milliseconds "$(cat script.end)" "$ended"
    stop_keeper
}

cat > long.vbs << 'EOF'
Set b = CreateObject("BREVOK.BREVOKIC")
b.Axiom = "a"
b.ReplacementRule("a") = "a"
b.IterationCount = 2000000000
Echo b.Iterate
EOF
cat > next.vbs << 'EOF'
Set b = CreateObject("BREVOK.BREVOKIC")
b.Axiom = "n"
Echo b.Iterate
EOF

# A document of 15 bytes with a score of ten million notes after it, made
# by the score server from a score text of a million notes read ten times.
/usr/bin/python3 - << 'EOF'
with open("million.sco", "w", newline="") as out:
    for i in range(1_000_000):
        out.write("i  %d %.9g %.9g %.9g %d %.9g\r\n" % (
            1 + i % 4, i * 0.125, 0.25 + (i % 7) * 0.125, 6 + (i % 48) / 12.0,
            60 + i % 30, (i % 21 - 10) / 10.0))
EOF
{
    echo 'Set score = CreateObject("PALVERO.CSOUND")'
    for _ in $(seq 10); do echo 'score.Import "million.sco"'; done
    echo 'score.Export "large.osc"'
} > make_large.vbs
"$bin/morvane-register" PALVERO.DLL > /dev/null 2>&1
"$bin/morvane-script" make_large.vbs > /dev/null
{
    printf '\000\000\000\000\002\000\000\000\000\000\000\000\000\000\000'
    cat large.osc
} > large.bvk
rm -f million.sco large.osc
cat > open.vbs << 'EOF'
Set b = CreateObject("BREVOK.BREVOKIC")
Echo b.FileOpen("large.bvk")
EOF

next_once() {
    start=$(now)
    "$bin/morvane-script" next.vbs > /dev/null
    milliseconds "$start" "$(now)"
}

killed_iterate_once() {
    rm -f Source.tmp
    "$bin/morvane-script" long.vbs > /dev/null &
    long=$!
    while [ ! -e Source.tmp ]; do sleep 0.02; done
    sleep 0.5
    kill -9 "$long"
    wait "$long" 2> /dev/null || true
    next_once
}

open_once() {
    start=$(now)
    "$bin/morvane-script" open.vbs > /dev/null
    milliseconds "$start" "$(now)"
}

# Killed half a second into a FileOpen that takes longer than that.
killed_open_once() {
    "$bin/morvane-script" open.vbs > /dev/null &
    long=$!
    sleep 0.5
    kill -9 "$long"
    wait "$long" 2> /dev/null || true
    next_once
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

report() {
    label=$1
    shift
    printf '%-28s median %5s ms   runs: %s\n' "$label" "$(printf '%s\n' "$@" | median)" "$*"
}

pipeline=
for _ in $(seq "$runs"); do pipeline="$pipeline $(pipeline_once)"; done
report "pipeline after its script" $pipeline

start_keeper 600
idle=
killed=
opens=
killed_open=
for _ in $(seq "$runs"); do
    idle="$idle $(next_once)"
    killed="$killed $(killed_iterate_once)"
    opens="$opens $(open_once)"
    killed_open="$killed_open $(killed_open_once)"
done
stop_keeper
report "next client, server idle" $idle
report "next client, Iterate killed" $killed
report "FileOpen of 10M notes, whole" $opens
report "next client, FileOpen killed" $killed_open

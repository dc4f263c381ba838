#!/bin/sh
# Times two promises of the local server, with Brevok serving
# "BREVOK.BREVOKIC" while another client keeps it running:
#   pipeline  how long "(...) | morvane-script - | cat" goes on after its
#             script has ended, when the script started the server;
#   next      how long after a client is killed in the middle of a long
#             Iterate the next client's script takes to run to its end,
#             next to the same script with no Iterate to abandon (idle).
#
# Usage: bench/local_server_timings.sh [BUILD_DIRECTORY] [RUNS]
# The build directory (default: build) must hold bin/Brevok and
# bin/morvane-script. Everything runs in a temporary directory with its own
# registry, socket directory and log directory.
set -eu

build=${1:-build}
runs=${2:-5}
bin=$(cd "$build/bin" && pwd)
for program in Brevok morvane-script; do
    if [ ! -x "$bin/$program" ]; then
        echo "$bin/$program is missing; build it first" >&2
        exit 1
    fi
done

work=$(mktemp -d)
holder=
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2> /dev/null || true
    wait
    rm -rf "$work"
}
trap cleanup EXIT

export MORVANE_REGISTRY="$work/registry"
export XDG_RUNTIME_DIR="$work/run"
export XDG_STATE_HOME="$work/state"
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
clsid='{1462CB81-E978-11CF-917D-444553540000}'
printf 'BREVOK.BREVOKIC\\CLSID\t%s\nCLSID\\%s\\LocalServer32\t%s\n' \
    "$clsid" "$clsid" "$bin/Brevok" > "$MORVANE_REGISTRY"
cd "$work"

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
    holder=$!
}

stop_keeper() {
    kill "$holder" 2> /dev/null || true
    wait "$holder" 2> /dev/null || true
    holder=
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
for _ in $(seq "$runs"); do
    idle="$idle $(next_once)"
    killed="$killed $(killed_iterate_once)"
done
stop_keeper
report "next client, server idle" $idle
report "next client, Iterate killed" $killed

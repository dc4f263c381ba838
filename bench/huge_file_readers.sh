#!/bin/sh
# Every member that reads a file, run on a regular file of three gigabytes
# of zero bytes (sparse, so it costs no disk) named with each extension:
# the member's result, its seconds and the peak resident memory of the
# process that reads (for Brevok's FileOpen, the Brevok server's). Each
# member runs in a process of its own through the script host.
#
# Usage: bench/huge_file_readers.sh [BUILD_DIRECTORY]
# The build directory (default: build) must hold bin/.
set -eu

build=$(cd "${1:-build}" && pwd)
bin=$build/bin
for tool in /usr/bin/time truncate; do
    if ! command -v "$tool" > /dev/null 2>&1; then
        echo "$tool is missing" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MORVANE_REGISTRY="$work/registry"
export XDG_RUNTIME_DIR="$work/run"
export XDG_STATE_HOME="$work/state"
export QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$bin/morvane-register" PALVERO.DLL > /dev/null 2>&1
cd "$work"

truncate -s 3G huge
for extension in osc sco orc mid mvl bvk; do
    ln -s huge "huge.$extension"
done

# Brevok serves through a wrapper that records its seconds and peak memory
# when it ends, after the last document is released.
clsid='{1462CB81-E978-11CF-917D-444553540000}'
printf '#!/bin/sh\nexec /usr/bin/time -o %s -f "%%e %%M" %s "$@"\n' \
    "$work/brevok.time" "$bin/Brevok" > brevok-timed
chmod +x brevok-timed
printf 'BREVOK.BREVOKIC\\CLSID\t%s\nCLSID\\%s\\LocalServer32\t%s\n' \
    "$clsid" "$clsid" "$work/brevok-timed" >> "$MORVANE_REGISTRY"

# Runs the statements after a new object of the class, printing what the
# script echoes, the seconds and the peak memory in MB.
measure() {
    label=$1
    class=$2
    shift 2
    printf 'Set o = CreateObject("%s")\n' "$class" > member.vbs
    for statement in "$@"; do
        printf '%s\n' "$statement" >> member.vbs
    done
    printf 'Set o = Nothing\n' >> member.vbs
    result=$(/usr/bin/time -o client.time -f "%e %M" "$bin/morvane-script" member.vbs 2> /dev/null |
        tr '\n' ' ')
    if [ "$class" = BREVOK.BREVOKIC ]; then
        while [ ! -s brevok.time ]; do sleep 0.1; done
        timing=$(tail -n 1 brevok.time)
        rm -f brevok.time
    else
        timing=$(tail -n 1 client.time)
    fi
    echo "$timing" | awk -v label="$label" -v result="$result" \
        '{ printf "%-36s result %-12s %6.2f s %7.1f MB\n", label, result, $1, $2 / 1024 }'
}

echo "3 GB sparse file of zero bytes; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "Import .osc" PALVERO.CSOUND 'Echo o.Import("huge.osc")'
measure "Import .sco" PALVERO.CSOUND 'Echo o.Import("huge.sco")'
measure "Import .orc" PALVERO.CSOUND 'Echo o.Import("huge.orc")'
measure "Import .mid" PALVERO.CSOUND 'Echo o.Import("huge.mid")'
measure "Import .mvl" PALVERO.CSOUND 'Echo o.Import("huge.mvl")'
measure "ImportScore" PALVERO.CSOUND 'Echo o.ImportScore("huge.sco")'
measure "ImportOrchestra" PALVERO.CSOUND 'Echo o.ImportOrchestra("huge.orc")'
measure "ImportFunctions" PALVERO.CSOUND 'Echo o.ImportFunctions("huge.sco")'
measure "ImportMidi" PALVERO.CSOUND 'Echo o.ImportMidi("huge.mid")'
measure "ImportAllText" PALVERO.CSOUND 'Echo o.ImportAllText("huge.mvl")'
measure "Open .sco" PALVERO.CSOUND 'Echo o.Open("huge.sco")'
measure "Open .osc" PALVERO.CSOUND 'Echo o.Open("huge.osc")'
measure "LoadFromInsideFile" PALVERO.CSOUND 'position = 0' \
    'Echo o.LoadFromInsideFile("huge.osc", position, position), position'
measure "MIDIFILE Open, Read" PALVERO.MIDIFILE 'Echo o.Open("huge.mid"), o.Read'
measure "Brevok FileOpen (server)" BREVOK.BREVOKIC 'Echo o.FileOpen("huge.bvk")'
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

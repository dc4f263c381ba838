# Sourced by the timed scripts that drive Brevok's local server through the
# script host. Expects $bin (the build's bin directory), $programs (the
# programs they need there) and $work_parent (where the work directory is
# made). Makes $work with its own registry, socket directory and log
# directory, registers Brevok's class there and enters $work; on exit the
# process in $background, if any, is ended and $work removed.

for program in $programs; do
    if [ ! -x "$bin/$program" ]; then
        echo "$bin/$program is missing; build it first" >&2
        exit 1
    fi
done

work=$(mktemp -d -p "$work_parent")
background=
cleanup() {
    [ -z "$background" ] || kill "$background" 2> /dev/null || true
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

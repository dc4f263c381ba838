#!/usr/bin/env bash
# Installs a build tree into a temporary prefix, checks that the programs,
# libraries, help pages, icons and desktop entries are there and that
# nothing installed refers back to the build tree, then runs the programs
# from the prefix without a display.
#
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
    echo "check-install: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null

programs=(PalveroExe Brevok Glimvarn Tolvane Vesk mlhost morvane-register morvane-script morvane-render)
for file in "${programs[@]/#/bin/}" \
    lib/morvane/libpalvero.so lib/morvane/libmorvane_framework.so \
    lib/morvane/libmorvane_automation.so lib/morvane/libmorvane_widgets.so \
    lib/morvane/morvane-display-probe \
    share/morvane/help/Morvane.htm share/morvane/help/Glimvarn.htm; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
for name in palvero brevok glimvarn tolvane vesk; do
    entry=$prefix/share/applications/morvane-$name.desktop
    [ -f "$entry" ] || fail "no desktop entry for $name"
    grep -qx "Icon=morvane-$name" "$entry" || fail "$entry names another icon"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$prefix/bin/$program" ] || fail "$entry starts $program, which is not installed"
    for icon in scalable/apps/morvane-$name.svg 128x128/apps/morvane-$name.png; do
        [ -s "$prefix/share/icons/hicolor/$icon" ] || fail "icon $icon is not installed"
    done
done
for binary in "$prefix"/bin/* "$prefix"/lib/morvane/*; do
    if readelf -d "$binary" | grep -F -q "$build"; then
        fail "$binary looks for libraries in the build tree"
    fi
done

# Run from the prefix, in a directory of its own, with a registry of its own.
export MORVANE_REGISTRY=$work/registry QT_QPA_PLATFORM=offscreen MORVANE_CSOUND=/bin/true
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
cd "$work"
"$prefix/bin/morvane-register" PALVERO.DLL
grep -F -q "$prefix/lib/morvane/libpalvero.so" "$MORVANE_REGISTRY" ||
    fail "the score server was not registered from the prefix"

# The launcher opens an example into the score window, which nobody can
# answer without a display, and ends.
output=$("$prefix/bin/PalveroExe" "$source/examples/duet.osc" 2>&1) || fail "PalveroExe failed: $output"
[[ $output != *"Could not create"* ]] || fail "PalveroExe found no score server: $output"

# A script fills and saves a score through the installed library.
cat >make.vbs <<'SCRIPT'
Set score = CreateObject("PALVERO.CSOUND")
score.NoteAdd 1, 0, 1, 8, 70, 0
Echo score.Export("made.osc"), score.NoteCount
SCRIPT
output=$("$prefix/bin/morvane-script" make.vbs 2>&1) || fail "morvane-script failed: $output"
[ "$output" = "0 1" ] || fail "the script said: $output"
[ -s made.osc ] || fail "the script saved no score"

# The computer-algebra bridge serves its host.
output=$(printf 'h = TlvCreate["bridge.osc"]\nTlvAddNote[h, 1., 0., 1., 8., 60., 0., 0.]\n' |
    "$prefix/bin/mlhost" "$prefix/bin/Tolvane" 2>&1) || fail "Tolvane failed: $output"
[ "$output" = $'1\n1' ] || fail "Tolvane answered: $output"

# The dialog programs open their windows, which nobody can answer, and end.
for program in Brevok Glimvarn; do
    output=$("$prefix/bin/$program" 2>&1) || fail "$program failed: $output"
    [[ $output != *"Could not create"* ]] || fail "$program found no score server: $output"
done
output=$("$prefix/bin/Vesk" --iterate-steps 1000 "$source/ifs_composer/examples/fern.ifs" 2>&1) ||
    fail "Vesk failed: $output"
grep -q "^Iterated 1000 steps" <<<"$output" || fail "Vesk said: $output"

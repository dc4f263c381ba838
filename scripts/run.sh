#!/usr/bin/env bash
# Installs what is missing, builds, and opens the example score in the
# stand-alone launcher: the score window shows a short duet for two
# instruments, ready to render with Csound from its Soundfile menu.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh build
exec build/bin/PalveroExe examples/duet.osc

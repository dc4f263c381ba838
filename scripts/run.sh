#!/usr/bin/env bash
# Installs what is missing, builds, registers the score server and runs the
# example script: it creates a score, fills it and prints its caption.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-dependencies.sh
scripts/build.sh build
build/bin/morvane-register PALVERO.DLL
build/bin/morvane-script examples/hello.vbs

#!/usr/bin/env bash
# Renders each program's icon, drawn as NAME.svg, into the 128-pixel NAME.png
# beside it that the programs and the desktop use. Run after changing a
# drawing; needs ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
for drawing in score_server/window/icons/*.svg lsystem_composer/icons/*.svg \
    image_translator/icons/*.svg algebra_bridge/icons/*.svg ifs_composer/icons/*.svg; do
    convert -background none -density 192 "$drawing" -resize 128x128 -depth 8 \
        -define png:exclude-chunks=date,time "${drawing%.svg}.png"
done

#!/usr/bin/env bash
# Remakes vantor.png, the program icon: a calendar leaf with a red binding and the character 历.
# Needs ImageMagick and the Noto CJK fonts (both installed by scripts/setup).
set -euo pipefail
cd "$(dirname "$0")"
font=$(fc-match -f '%{file}' 'Noto Sans CJK SC:bold')
convert -size 64x64 xc:none \
    -fill '#ffffff' -stroke '#b0b0b0' -strokewidth 2 -draw 'roundrectangle 4,6 59,59 8,8' \
    -fill '#d83a2e' -stroke none -draw 'roundrectangle 5,7 58,22 7,7' -draw 'rectangle 5,15 58,22' \
    -fill '#5a5a5a' -draw 'roundrectangle 17,2 21,12 2,2' -draw 'roundrectangle 42,2 46,12 2,2' \
    -font "$font" -pointsize 30 -fill '#d83a2e' -gravity center -annotate +0+9 '历' \
    -strip PNG32:vantor.png

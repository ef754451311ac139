#!/usr/bin/env bash
# Remakes the menu icons of both programs in the hicolor sizes: hicolor/<n>x<n>/apps/vantor.png
# and torvel.png. Each is drawn once at 256 px (the same pictures as the programs' window icons,
# vantor/resources/vantor.png and torvel/torvel.png, at four times their size) and scaled down.
# Needs ImageMagick and the Noto CJK fonts (both installed by scripts/setup).
set -euo pipefail
cd "$(dirname "$0")"
font=$(fc-match -f '%{file}' 'Noto Sans CJK SC:bold')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A calendar leaf with a red binding and the character 历.
convert -size 256x256 xc:none \
    -fill '#ffffff' -stroke '#b0b0b0' -strokewidth 8 -draw 'roundrectangle 16,24 236,236 32,32' \
    -fill '#d83a2e' -stroke none -draw 'roundrectangle 20,28 232,88 28,28' \
    -draw 'rectangle 20,60 232,88' \
    -fill '#5a5a5a' -draw 'roundrectangle 68,8 84,48 8,8' -draw 'roundrectangle 168,8 184,48 8,8' \
    -font "$font" -pointsize 120 -fill '#d83a2e' -gravity center -annotate +0+36 '历' \
    -strip PNG32:"$work/vantor.png"

# A power button: a white ring open at the top and a yellow bar, on a blue rounded square.
convert -size 256x256 xc:none \
    -fill '#1e5aa8' -draw 'roundrectangle 8,8 248,248 44,44' \
    -fill none -stroke '#ffffff' -strokewidth 28 -draw 'circle 128,136 128,202' \
    -stroke none -fill '#1e5aa8' -draw 'polygon 128,136 84,40 172,40' \
    -fill '#ffd34d' -draw 'rectangle 116,36 143,124' \
    -strip PNG32:"$work/torvel.png"

for size in 16 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    for name in vantor torvel; do
        convert "$work/$name.png" -filter Lanczos -resize "${size}x${size}" -strip \
            PNG32:"hicolor/${size}x${size}/apps/$name.png"
    done
done

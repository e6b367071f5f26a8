#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the icon's PNG sizes from its SVG into assets/ (needs rsvg-convert from
# librsvg2-bin). Run it after every change to the SVG and commit the PNGs.
#
# With --check it writes nothing and fails when a committed PNG no longer matches a
# fresh rendering (the icon test runs it so; needs ImageMagick's compare).
set -euo pipefail
cd "$(dirname "$0")/.."

readonly icon=assets/io.github.exchangebias.ExchangeBias
readonly sizes=(48 256)

if [ "${1:-}" = "--check" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    stale=0
    for size in "${sizes[@]}"; do
        rsvg-convert --width "$size" --height "$size" "$icon.svg" -o "$scratch/$size.png"
        # Another librsvg may round an edge differently; a changed drawing moves far more.
        differing=$(compare -metric AE -fuzz 10% "$icon-$size.png" "$scratch/$size.png" \
            null: 2>&1) || true
        if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt $((size * size / 100)) ]; then
            echo "$icon-$size.png does not match $icon.svg ($differing pixels differ)"
            stale=1
        fi
    done
    if [ "$stale" -ne 0 ]; then
        echo "run scripts/render-icons.sh and commit the PNGs" >&2
        exit 1
    fi
    exit 0
fi

for size in "${sizes[@]}"; do
    rsvg-convert --width "$size" --height "$size" "$icon.svg" -o "$icon-$size.png"
    echo "wrote $icon-$size.png"
done

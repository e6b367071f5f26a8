#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/plot-mean-loops.py draws a PNG from a mean-loop file and refuses files that
# lack a column or hold a text where a number belongs. Skipped (77) without matplotlib.
set -euo pipefail
cd "$(dirname "$0")/.."

python=""
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c "import matplotlib" 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "matplotlib not found (Debian: python3-matplotlib): skipped"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
plot() { "$python" scripts/plot-mean-loops.py -o "$scratch/loops.png" "$@"; }

plot "d = 0.1=tests/data/mean-loop-sample.csv" "d = 0.2=tests/data/mean-loop-sample.csv"
file "$scratch/loops.png" | grep -q "PNG image data" || { echo "no PNG written"; exit 1; }

sed 's/standard_error/error/' tests/data/mean-loop-sample.csv >"$scratch/no-error-column.csv"
sed 's/,0.75,/,0.7x5,/' tests/data/mean-loop-sample.csv >"$scratch/not-a-number.csv"
for bad in no-error-column not-a-number; do
    rm -f "$scratch/loops.png"
    if plot "bad=$scratch/$bad.csv" 2>"$scratch/message"; then
        echo "accepted $bad.csv"
        exit 1
    fi
    cat "$scratch/message"
    [ ! -e "$scratch/loops.png" ] || { echo "wrote a PNG from $bad.csv"; exit 1; }
done
echo "plot-mean-loops: sample drawn, bad files refused"

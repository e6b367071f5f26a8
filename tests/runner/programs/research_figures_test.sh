#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The research figures of a small grid of studies (even and odd N, few and many steps,
# weak and strong disorder, no, some and much dilution, K = 1 and 10) against an
# independent reading of the runner's files (tests/runner/programs/research_figures_check.py): every
# realization's loop figures from loop.csv, its domains from maps/r-NNNN/*.npy, the mean
# loop's from mean-loop.csv. Skipped (77) without python3-numpy.
set -uo pipefail
runner="$1"
python=/usr/bin/python3
if ! "$python" -c "import numpy" 2>/dev/null; then
    echo "python3-numpy not found: skipped"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$runner" --size 10,11 --steps 30,3000 --sd 0.5,2 --dilution 0,0.1,0.3 --enhancement 1,10 \
    --realizations 4 --seed 3 --maps all --out "$work/grid" >/dev/null || exit 1
"$python" "$(dirname "$0")/research_figures_check.py" "$work/grid"

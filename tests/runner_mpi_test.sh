#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner under mpirun: three ranks write the same bytes as one process on one thread,
# and a failing unit ends the whole job with its name and seed and no files.
set -uo pipefail
runner="$1"
mpirun="$2"
# shellcheck source=runner_checks.sh
source "$(dirname "$0")/runner_checks.sh"

# Three ranks on however few cores; root (as in CI containers) must be allowed.
launch=("$mpirun" --oversubscribe -n 3)
[ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)

scan=(--size 12 --steps 30 --realizations 4 --dilution 0,0.1 --sd 1.5:2:2 --seed 8)
"$runner" "${scan[@]}" --threads 1 --out "$work/one" >"$work/one.txt" || fail "one process"
"${launch[@]}" "$runner" "${scan[@]}" --out "$work/ranks" >"$work/ranks.txt" 2>"$work/ranks.err" ||
    fail "three ranks: $(cat "$work/ranks.err")"
diff -r "$work/one" "$work/ranks" >/dev/null || fail "three ranks wrote other files than one process"
cmp -s "$work/one.txt" "$work/ranks.txt" || fail "three ranks printed another summary"

# Without a scan too, with two threads per rank.
"$runner" --size 9 --steps 20 --realizations 7 --seed 3 --threads 1 --out "$work/plain-one" \
    >/dev/null || fail "plain one process"
"${launch[@]}" "$runner" --size 9 --steps 20 --realizations 7 --seed 3 --threads 2 \
    --out "$work/plain-ranks" >/dev/null 2>&1 || fail "plain three ranks"
diff -r "$work/plain-one" "$work/plain-ranks" >/dev/null || fail "plain: ranks differ from one process"

# Every realization's maps and snapshots travel to rank 0; independent seeds per point.
maps=(--size 11 --steps 24 --realizations 5 --dilution 0,0.2 --seed 4 --maps all
      --snapshots down:0,up:0.5 --independent-points)
"$runner" "${maps[@]}" --threads 1 --out "$work/maps-one" >/dev/null || fail "maps: one process"
"${launch[@]}" "$runner" "${maps[@]}" --threads 1 --out "$work/maps-ranks" >/dev/null 2>&1 ||
    fail "maps: three ranks"
diff -r "$work/maps-one" "$work/maps-ranks" >/dev/null || fail "maps: ranks differ from one process"
[ -s "$work/maps-ranks/point-001/maps/r-0004/spins-up-0.5.npy" ] || fail "maps: a snapshot is missing"

# Units that fail on several ranks: the job fails, naming the first failure rank 0 hears
# of with its seed; no files.
"${launch[@]}" "$runner" --size 10 --steps 10 --realizations 3 --sd 1,1E308 --seed 5 \
    --out "$work/failed" >/dev/null 2>"$work/failed.err"
status=$?
[ "$status" -ne 0 ] || fail "a failed unit left status 0"
grep -Eq "^exchange-bias-run: point-001 \(--sd 1E308\), (realization 0 \(seed 5|realization 1 \(seed 2654435774|realization 2 \(seed 1013904247)\): Floating point overflow.$" \
    "$work/failed.err" || fail "failure message: $(cat "$work/failed.err")"
[ -z "$(ls -A "$work/failed")" ] || fail "a failed job left files: $(ls -A "$work/failed")"

# Bad input: every rank refuses it, rank 0 says so once.
"${launch[@]}" "$runner" --dilution 0,x >/dev/null 2>"$work/bad.err"
[ "$(grep -c "^exchange-bias-run: --dilution: 'x' is not a valid floating point value.$" \
    "$work/bad.err")" -eq 1 ] || fail "bad input under mpirun: $(cat "$work/bad.err")"

finish "runner under mpirun"

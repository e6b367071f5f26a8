#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's memory estimate against the peak it measures: what a run keeps of its
# realizations until the summary is written must be within 25 % of the estimate, which
# the runner states when a data limit (ulimit -d) refuses the run.
set -uo pipefail
runner="$1"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

study=(--size 1 --steps 200 --seed 1 --threads 1)
many=10000
estimate=$( (ulimit -d 30000 && "$runner" "${study[@]}" --realizations "$many" 2>&1 >/dev/null) |
    sed -n 's/.*the loops of all realizations need about \([0-9]*\) MiB.*/\1/p')
[ -n "$estimate" ] || fail "no estimate stated under a data limit"

# The peak resident size of a run, in KiB.
peak() {
    python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$runner" "${study[@]}" "$@"
}
kept=$(($(peak --realizations "$many") - $(peak --realizations 1)))
kept_mib=$((kept / 1024))
echo "estimate $estimate MiB, measured $kept_mib MiB"
[ $((kept_mib * 100)) -ge $((estimate * 75)) ] && [ $((kept_mib * 100)) -le $((estimate * 125)) ] ||
    fail "the estimate of $estimate MiB is more than 25 % off the measured $kept_mib MiB"

# The adiabatic dynamics keep a point (and with --avalanches all an avalanche) for every
# avalanche; with disorder far stronger than the exchange and fields that reach every
# random field nearly every spin reverses alone, and the estimate comes to the bound of
# N x N a branch.
study=(--size 10 --sd 1000 --h0 100000 --hmin -100000 --seed 1 --threads 1
    --dynamics adiabatic --avalanches all --quiet)
many=20000
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
estimate=$( (ulimit -d 100000 && "$runner" "${study[@]}" --realizations "$many" --out "$out/refused" 2>&1 >/dev/null) |
    sed -n 's/.*--size\/--realizations: the loops of all realizations need about \([0-9]*\) MiB.*/\1/p')
[ -n "$estimate" ] || fail "no estimate of the avalanches stated under a data limit"
kept=$(($(peak --realizations "$many" --out "$out/many") - $(peak --realizations 1 --out "$out/one")))
kept_mib=$((kept / 1024))
echo "avalanches: estimate $estimate MiB, measured $kept_mib MiB"
[ $((kept_mib * 100)) -ge $((estimate * 75)) ] && [ "$kept_mib" -le "$estimate" ] ||
    fail "the avalanche estimate of $estimate MiB is not within 25 % above the measured $kept_mib MiB"

# The relaxed and adiabatic dynamics on the compact lattice (the sorted-list method): the
# estimate of the lattice, the same for both, bounds the relaxed run's peak by at most a
# factor 2; with the expected count of the adiabatic points (above the count the default
# disorder gives) it bounds the adiabatic peak.
# stated LIMIT-KB PATTERN: the MiB figure of a refusal under ulimit -d.
stated() {
    (ulimit -d "$1" && "$runner" "${study[@]}" 2>&1 >/dev/null) | sed -n "s/.*$2 \([0-9]*\) MiB.*/\1/p"
}
lattice=""
for dynamics in relaxed adiabatic; do
    study=(--size 1500 --seed 1 --threads 1 --dynamics "$dynamics" --quiet)
    if [ "$dynamics" = relaxed ]; then
        lattice=$(stated 20000 "--size: a lattice of 1500 x 1500 sites needs about")
        [ -n "$lattice" ] || fail "no estimate of the $dynamics lattice stated under a data limit"
        estimate=$lattice
    else
        points=$(stated 8000 "--size\/--realizations: the loops of all realizations need about")
        [ -n "$points" ] || fail "no estimate of the adiabatic points stated under a data limit"
        estimate=$((lattice + points))
    fi
    base=$(python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$runner" --size 2 --dynamics "$dynamics" --seed 1 --quiet)
    measured=$((($(peak) - base) / 1024))
    echo "$dynamics: estimate $estimate MiB (lattice $lattice MiB), measured $measured MiB"
    [ "$measured" -le "$estimate" ] && [ $((measured * 2)) -ge "$lattice" ] ||
        fail "the $dynamics estimate of $estimate MiB does not bound the measured $measured MiB, or its lattice is more than twice the measurement"
done

finish "runner memory estimate"

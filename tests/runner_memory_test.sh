#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's memory estimate against the peak it measures: what a run keeps of its
# realizations until the summary is written must be within 25 % of the estimate, which
# the runner states when a data limit (ulimit -d) refuses the run.
set -uo pipefail
runner="$1"
# shellcheck source=runner_checks.sh
source "$(dirname "$0")/runner_checks.sh"

study=(--size 1 --steps 200 --seed 1 --threads 1)
many=10000
estimate=$( (ulimit -d 100000 && "$runner" "${study[@]}" --realizations "$many" 2>&1 >/dev/null) |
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

finish "runner memory estimate"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's research dynamics as a program: refused combinations, the notice for
# --steps, the files each dynamics writes, and bytes that do not depend on the thread
# count (or, given mpirun, on the rank count).
set -uo pipefail
runner="$1"
mpirun="${2:-}"
# shellcheck source=runner_checks.sh
source "$(dirname "$0")/runner_checks.sh"

refused "--loops: the window's dynamics run one loop: its Run sets every spin back to +1 at the end; use --dynamics relaxed or adiabatic for successive loops." -- --loops 2
refused "--start aligned: the window's dynamics start from every spin +1; use --dynamics relaxed or adiabatic." -- --start aligned
refused "--edges periodic: the window's dynamics use its copied edges; use --dynamics relaxed or adiabatic." -- --edges periodic
refused "--avalanches all: only the adiabatic dynamics have avalanches; use --dynamics adiabatic." -- --dynamics relaxed --avalanches all
refused "--loops: '0' is not a valid number of loops: use 1 or more." -- --dynamics relaxed --loops 0
refused "--size: '2' is not a valid size with --edges periodic: use 3 to 46339." -- --dynamics relaxed --edges periodic --size 2

# The adiabatic dynamics take no steps: a given --steps is noted once and the run goes on.
"$runner" --dynamics adiabatic --steps 50 --size 6 --seed 1 >/dev/null 2>"$work/notice" ||
    fail "adiabatic run with --steps"
[ "$(cat "$work/notice")" = "exchange-bias-run: --steps is ignored by the adiabatic dynamics: the field moves from one instability to the next." ] ||
    fail "--steps notice: $(cat "$work/notice")"

# run NAME ARGUMENTS...: the same study on 1 and 2 threads writes the same bytes.
run() {
    local name="$1"
    shift
    for threads in 1 2; do
        "$runner" --size 16 --realizations 5 --seed 7 --threads "$threads" "$@" \
            --out "$work/$name-$threads" >"$work/$name-$threads.txt" 2>/dev/null ||
            fail "$name on $threads threads"
    done
    diff -r "$work/$name-1" "$work/$name-2" >/dev/null || fail "$name: files differ between 1 and 2 threads"
    cmp -s "$work/$name-1.txt" "$work/$name-2.txt" || fail "$name: summaries differ between 1 and 2 threads"
}

run relaxed --dynamics relaxed --edges periodic --loops 3 --start aligned
run adiabatic --dynamics adiabatic --avalanches all --sd 1.5

[ -e "$work/relaxed-1/loops.csv" ] || fail "three loops wrote no loops.csv"
[ "$(cut -d, -f2 "$work/relaxed-1/loops.csv" | sort -u | tr '\n' ' ')" = "0 1 2 loop " ] ||
    fail "loops.csv holds other loops than 0, 1 and 2"
[ ! -e "$work/relaxed-1/window.png" ] || fail "the window's picture shows another dynamics"
grep -q '"dynamics": "relaxed"' "$work/relaxed-1/summary.json" || fail "summary.json names no dynamics"
grep -q '"later_loops"' "$work/relaxed-1/summary.json" || fail "summary.json has no later loops"
[ "$(head -1 "$work/adiabatic-1/avalanches.csv")" = "realization,loop,branch,field,size" ] ||
    fail "avalanches.csv header"
[ "$(head -1 "$work/adiabatic-1/avalanche-sizes.csv")" = "branch,size_min,size_max,count,density" ] ||
    fail "avalanche-sizes.csv header"
grep -q "^mean avalanche size: " "$work/adiabatic-1.txt" || fail "no mean avalanche size in the table"
# Every avalanche is counted once in the histogram.
sizes=$(tail -n +2 "$work/adiabatic-1/avalanche-sizes.csv" | awk -F, '{ n += $4 } END { print n }')
[ "$sizes" -eq "$(($(wc -l <"$work/adiabatic-1/avalanches.csv") - 1))" ] ||
    fail "the histogram counts $sizes avalanches, avalanches.csv lists another number"

if [ -n "$mpirun" ]; then
    launch=("$mpirun" --oversubscribe -n 3)
    [ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)
    # Open MPI's plug-ins leak at exit, which AddressSanitizer would report from every rank.
    ASAN_OPTIONS=detect_leaks=0 "${launch[@]}" "$runner" --size 16 --realizations 5 --seed 7 --dynamics adiabatic \
        --avalanches all --sd 1.5 --out "$work/adiabatic-ranks" >/dev/null 2>&1 ||
        fail "adiabatic on three ranks"
    diff -r "$work/adiabatic-1" "$work/adiabatic-ranks" >/dev/null ||
        fail "three ranks wrote other files than one process"
fi

finish "runner dynamics"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's research dynamics as a program: refused combinations, the notice for
# --steps, the files each dynamics writes, and bytes that do not depend on the thread
# count (or, given mpirun, on the rank count).
set -uo pipefail
runner="$1"
mpirun="${2:-}"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

refused "--loops: the window's dynamics run one loop: its Run sets every spin back to +1 at the end; use --dynamics relaxed or adiabatic for successive loops." -- --loops 2
refused "--start aligned: the window's dynamics start from every spin +1; use --dynamics relaxed or adiabatic." -- --start aligned
refused "--edges periodic: the window's dynamics use its copied edges; use --dynamics relaxed or adiabatic." -- --edges periodic
refused "--avalanches all: only the adiabatic dynamics have avalanches; use --dynamics adiabatic." -- --dynamics relaxed --avalanches all
refused "--loops: '0' is not a valid number of loops: use 1 or more." -- --dynamics relaxed --loops 0
refused "--size: '2' is not a valid size with --edges periodic: use 3 to 46339." -- --dynamics relaxed --edges periodic --size 2

# The adiabatic dynamics take no steps (--steps sets only the fields of their mean loop): a
# given --steps is noted once and the run goes on.
"$runner" --dynamics adiabatic --steps 50 --size 6 --seed 1 >/dev/null 2>"$work/notice" ||
    fail "adiabatic run with --steps"
[ "$(cat "$work/notice")" = "exchange-bias-run: --steps only sets the fields of the mean loop in the adiabatic dynamics: the field moves from one instability to the next." ] ||
    fail "--steps notice: $(cat "$work/notice")"

# The adiabatic mean loop is formed on the window's field steps within [Hmin, H0]. With
# every exchange constant >= 0 the adiabatic state at a field is the relaxed one, so its
# descending branch is the relaxed one at those fields, row for row; the ascending one too
# where both turn at the same state (saturated: dilution 0 and weak random fields). The
# window's steps go one beyond H_min (here to -2.775), where the adiabatic loop turns.
grid() {  # NAME LOW HIGH OPTIONS...: both studies, and the relaxed rows from LOW to HIGH
    local name="$1" low="$2" high="$3"
    shift 3
    for dynamics in relaxed adiabatic; do
        "$runner" --size 12 --realizations 4 --seed 3 --steps 40 --dynamics "$dynamics" "$@" \
            --out "$work/$name-$dynamics" >/dev/null || fail "$name: $dynamics study"
    done
    awk -F, -v low="$low" -v high="$high" 'NR == 1 || ($3 >= low && $3 <= high)' "$work/$name-relaxed/mean-loop.csv" \
        >"$work/$name-expected.csv"
}
grid turning -2.5 3 --hmin -2.5
[ "$(grep -c '^down,' "$work/turning-adiabatic/mean-loop.csv")" -eq 21 ] ||
    fail "the adiabatic mean loop's descending branch is not on the grid"
[ "$(grep '^down,' "$work/turning-expected.csv")" = "$(grep '^down,' "$work/turning-adiabatic/mean-loop.csv")" ] ||
    fail "the adiabatic mean loop's descending branch is not the relaxed one"
grid saturated -8 8 --h0 8 --hmin -8 --sd 0.5 --dilution 0
cmp -s "$work/saturated-expected.csv" "$work/saturated-adiabatic/mean-loop.csv" ||
    fail "the saturated adiabatic mean loop is not the relaxed one: $(diff "$work/saturated-expected.csv" "$work/saturated-adiabatic/mean-loop.csv" | head -4)"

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
[ "$(head -1 "$work/relaxed-1/loops.csv")" = "realization,seed,loop,branch,step,field,magnetization" ] ||
    fail "loops.csv header"
[ "$(cut -d, -f3 "$work/relaxed-1/loops.csv" | sort -u | tr '\n' ' ')" = "0 1 2 loop " ] ||
    fail "loops.csv holds other loops than 0, 1 and 2"
# loops.csv and avalanches.csv name each realization's seed as loop.csv does.
for file in relaxed-1/loops.csv adiabatic-1/avalanches.csv; do
    [ "$(cut -d, -f1,2 "$work/$file" | sort -u)" = "$(cut -d, -f1,2 "$work/${file%/*}/loop.csv" | sort -u)" ] ||
        fail "$file: realizations and seeds differ from loop.csv's"
done
grep -qx "dynamics relaxed, start aligned, edges periodic, loops 3" "$work/relaxed-1.txt" ||
    fail "the table's header names no dynamics: $(head -4 "$work/relaxed-1.txt")"
[ ! -e "$work/relaxed-1/window.png" ] || fail "the window's picture shows another dynamics"
grep -q '"dynamics": "relaxed"' "$work/relaxed-1/summary.json" || fail "summary.json names no dynamics"
grep -q '"later_loops"' "$work/relaxed-1/summary.json" || fail "summary.json has no later loops"
[ "$(head -1 "$work/adiabatic-1/avalanches.csv")" = "realization,seed,loop,branch,field,size,duration,spans" ] ||
    fail "avalanches.csv header"
# A duration lies between 1 and the size; spans is 0 or 1, and some of the largest
# avalanches here (60 to 80 of the 256 spins) touch every row or every column.
awk -F, 'NR > 1 && ($7 < 1 || $7 > $6 || ($8 != 0 && $8 != 1)) { bad = 1 } END { exit bad }' \
    "$work/adiabatic-1/avalanches.csv" || fail "avalanches.csv: a duration or spans out of range"
awk -F, 'NR > 1 && $8 == 1 { n++ } END { exit n == 0 }' "$work/adiabatic-1/avalanches.csv" ||
    fail "avalanches.csv: no avalanche spans"
grep -q "^mean avalanche duration: down [0-9.]*, up [0-9.]*; spanning avalanches: down [0-9]*, up [0-9]*$" \
    "$work/adiabatic-1.txt" || fail "no mean avalanche duration in the table"
grep -q '"mean_duration"' "$work/adiabatic-1/summary.json" || fail "summary.json has no durations"
[ "$(head -1 "$work/adiabatic-1/avalanche-durations.csv")" = "branch,duration_min,duration_max,count,density" ] ||
    fail "avalanche-durations.csv header"
durations=$(tail -n +2 "$work/adiabatic-1/avalanche-durations.csv" | awk -F, '{ n += $4 } END { print n }')
[ "$durations" -eq "$(($(wc -l <"$work/adiabatic-1/avalanches.csv") - 1))" ] ||
    fail "the durations' histogram counts $durations avalanches, avalanches.csv lists another number"
[ ! -e "$work/turning-adiabatic/avalanche-durations.csv" ] ||
    fail "a study without every avalanche wrote avalanche-durations.csv"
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

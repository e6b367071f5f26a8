#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner's field protocols as a program: refusals before any work, the files and
# summary blocks they write, and bytes that depend neither on the thread count nor (given
# mpirun) on the rank count, nor on a stop and resume or an extension of the study.
set -uo pipefail
runner="$1"
mpirun="${2:-}"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

printf '# fields of a sequence\n1.5\n-2  # the field turns here\n\n0.25\n-2\n' >"$work/fields.txt"
printf '1\nnot a number\n' >"$work/bad.txt"

for option in "--forc -3:3:31" "--minor -1:1:2" "--fields $work/fields.txt"; do
    # shellcheck disable=SC2086
    refused "${option%% *}: the window's dynamics run the major loop only; use --dynamics relaxed or adiabatic." -- $option
done
refused "--forc: '-3:3' is not HR_START:HR_STOP:COUNT (two fields, '.' as the decimal separator, and COUNT from 1 to 100000)." -- --dynamics relaxed --forc=-3:3
refused "--forc: the grid fields nearest the ends, -3.000000000000004 and 3, lie 150 field steps apart, which 30 reversal fields cannot share evenly: use a COUNT such as 31, or other ends." -- --dynamics relaxed --forc -3:3:30
refused "--forc: the grid fields nearest the ends, -2.9999999999999996 and 3, lie 15 field steps apart, which 31 reversal fields cannot share evenly: use a COUNT such as 16, or other ends." -- --dynamics adiabatic --steps 30 --forc -3:3:31
refused "--minor: HA 1 must lie at least a field step below HB -1: the descending branch turns at HA and the loops run up to HB and back." -- --dynamics relaxed --minor 1:-1:2
refused "--forc-smoothing: only the FORC distribution is smoothed; give --forc." -- --dynamics relaxed --forc-smoothing 2
refused "--fields: '$work/bad.txt' line 2: 'not a number' is not a number." -- --dynamics relaxed --fields "$work/bad.txt"
refused "--fields: '$work/none.txt' cannot be read: No such file or directory." -- --dynamics adiabatic --fields "$work/none.txt"

# The adiabatic dynamics take the grid of reversal curves from --steps, without a notice.
"$runner" --dynamics adiabatic --forc -3:3:16 --steps 30 --size 6 --seed 1 >/dev/null 2>"$work/notice" ||
    fail "adiabatic reversal curves with --steps"
[ ! -s "$work/notice" ] || fail "a notice for --steps with --forc: $(cat "$work/notice")"

# run NAME ARGUMENTS...: the same study on 1 and 2 threads writes the same bytes.
protocols=(--size 12 --steps 60 --seed 5 --forc -3:3:31 --minor -1:1:3 --fields "$work/fields.txt")
run() {
    local name="$1"
    shift
    for threads in 1 2; do
        "$runner" "$@" --threads "$threads" --out "$work/$name-$threads" \
            >"$work/$name-$threads.txt" 2>/dev/null || fail "$name on $threads threads"
    done
    diff -r "$work/$name-1" "$work/$name-2" >/dev/null || fail "$name: files differ between 1 and 2 threads"
    cmp -s "$work/$name-1.txt" "$work/$name-2.txt" || fail "$name: summaries differ between 1 and 2 threads"
}

for dynamics in relaxed adiabatic; do
    run "$dynamics" --dynamics "$dynamics" "${protocols[@]}" --realizations 4
    folder="$work/$dynamics-1"
    for file in forc.csv forc-mean.csv forc-distribution.csv forc-distribution.npy forc-hr.npy \
        forc-h.npy minor.csv sequence.csv; do
        [ -s "$folder/$file" ] || fail "$dynamics: no $file"
    done
    [ "$(head -1 "$folder/forc.csv")" = "realization,seed,hr,h,magnetization" ] || fail "forc.csv header"
    [ "$(head -1 "$folder/forc-mean.csv")" = "hr,h,magnetization,standard_error,realizations" ] ||
        fail "forc-mean.csv header"
    [ "$(head -1 "$folder/minor.csv")" = "realization,seed,loop,branch,step,field,magnetization" ] ||
        fail "minor.csv header"
    [ "$(head -1 "$folder/sequence.csv")" = "realization,seed,step,field,magnetization" ] ||
        fail "sequence.csv header"
    # Curve k of 31 (from the deepest) has 31 - k points; every realization has them all.
    [ "$(($(wc -l <"$folder/forc.csv") - 1))" -eq $((4 * 31 * 32 / 2)) ] || fail "$dynamics: forc.csv rows"
    [ "$(($(wc -l <"$folder/forc-mean.csv") - 1))" -eq $((31 * 32 / 2)) ] || fail "$dynamics: forc-mean.csv rows"
    # Three loops of an up and a down branch of 11 fields from -1 to 1.
    [ "$(($(wc -l <"$folder/minor.csv") - 1))" -eq $((4 * 3 * 2 * 11)) ] || fail "$dynamics: minor.csv rows"
    [ "$(cut -d, -f3-4 "$folder/sequence.csv" | tail -n +2 | head -4 | tr '\n' ' ')" = "0,1.5 1,-2 2,0.25 3,-2 " ] ||
        fail "$dynamics: sequence.csv fields"
    for block in '"forc"' '"minor"' '"sequence"' '"centre_hu"' '"realization_figures"'; do
        grep -q "$block" "$folder/summary.json" || fail "$dynamics: summary.json has no $block"
    done
    grep -q "^reversal curves: 31 from H_r" "$work/$dynamics-1.txt" || fail "$dynamics: table"
done

if [ -n "$mpirun" ]; then
    launch=("$mpirun" --oversubscribe -n 3)
    [ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)
    # Open MPI's plug-ins leak at exit, which AddressSanitizer would report from every rank.
    ASAN_OPTIONS=detect_leaks=0 "${launch[@]}" "$runner" --dynamics adiabatic "${protocols[@]}" \
        --realizations 4 --out "$work/adiabatic-ranks" >/dev/null 2>&1 || fail "three ranks"
    diff -r "$work/adiabatic-1" "$work/adiabatic-ranks" >/dev/null ||
        fail "three ranks wrote other files than one process"
fi

# More realizations extend the study from its journal: the files are those of a run made
# with the larger count at once.
"$runner" --dynamics relaxed "${protocols[@]}" --realizations 2 --out "$work/extended" >/dev/null ||
    fail "two realizations"
"$runner" --dynamics relaxed "${protocols[@]}" --realizations 4 --out "$work/extended" >/dev/null ||
    fail "extended to four"
diff -r "$work/relaxed-1" "$work/extended" >/dev/null || fail "the extended study differs"

# Another field sequence makes another study, though the file keeps its name.
printf '1\n-1\n' >"$work/fields.txt"
"$runner" --dynamics relaxed "${protocols[@]}" --realizations 4 --out "$work/extended" \
    >/dev/null 2>"$work/stderr"
[ $? -eq 2 ] && grep -q "holds another study (the journal was written with --fields" "$work/stderr" ||
    fail "a changed field sequence file: $(cat "$work/stderr")"

# A scan: every point its own curves.
"$runner" --dynamics relaxed --size 8 --steps 40 --seed 2 --sd 1,2 --forc -3:3:21 \
    --out "$work/scan" >/dev/null || fail "scan"
for point in point-000 point-001; do
    [ -s "$work/scan/$point/forc-distribution.csv" ] || fail "scan: $point has no distribution"
done

# Stopped once a realization is journaled and resumed: the files of a run never stopped.
long=(--dynamics relaxed --size 40 --steps 600 --realizations 8 --seed 2 --forc -3:3:301 --threads 1)
"$runner" "${long[@]}" --out "$work/whole" --quiet >/dev/null || fail "the whole run"
"$runner" "${long[@]}" --out "$work/stopped" --quiet >/dev/null 2>&1 &
pid=$!
header=0
for _ in $(seq 600); do
    size=$(stat -c %s "$work/stopped/journal.bin" 2>/dev/null || echo 0)
    [ "$header" -eq 0 ] && header=$size
    [ "$header" -gt 0 ] && [ "$size" -gt "$header" ] && break
    sleep 0.05
done
kill -INT "$pid"
wait "$pid"
status=$?
if [ "$status" -eq 130 ]; then
    "$runner" "${long[@]}" --out "$work/stopped" --resume --quiet >/dev/null || fail "resume"
    diff -r "$work/whole" "$work/stopped" >/dev/null || fail "the resumed study differs from one never stopped"
else
    # The run ended before the stop reached it: nothing to resume, the same files.
    [ "$status" -eq 0 ] || fail "stopped run exited $status"
    diff -r "$work/whole" "$work/stopped" >/dev/null || fail "the run differs from the whole one"
fi

finish "runner field protocols"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner under mpirun: three ranks write the same bytes as one process on one thread,
# a study stopped anywhere and resumed under several ranks writes the bytes of one process
# never stopped, and a failing point is named with its seed while the others are written.
set -uo pipefail
runner="$1"
mpirun="$2"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

# Ranks on however few cores; root (as in CI containers) must be allowed.
mpi=("$mpirun" --oversubscribe)
[ "$(id -u)" -ne 0 ] || mpi+=(--allow-run-as-root)
launch=("${mpi[@]}" -n 3)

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

# Units that fail on several ranks: the failed point is named once with the seed of its
# first failed realization, the other point is still written, as one process writes it,
# and the job ends with status 1.
failing=(--size 10 --steps 10 --realizations 3 --sd 1,1E308 --seed 5)
"$runner" "${failing[@]}" --threads 1 --out "$work/failed-one" >/dev/null 2>&1
"${launch[@]}" "$runner" "${failing[@]}" --out "$work/failed" >/dev/null 2>"$work/failed.err"
status=$?
[ "$status" -eq 1 ] || fail "a failed unit left status $status"
# (mpirun adds its own banner about the status.)
[ "$(grep '^exchange-bias-run' "$work/failed.err")" = "exchange-bias-run: point-001 (--sd 1E308), realization 0 (seed 5): Floating point overflow." ] ||
    fail "failure message: $(cat "$work/failed.err")"
[ -s "$work/failed/point-000/summary.json" ] || fail "the good point was not written"
diff -r "$work/failed-one" "$work/failed" >/dev/null || fail "a failed job wrote other files than one process"
[ -z "$(find "$work/failed" -name '.*')" ] || fail "a failed job left temporary files"

# Stopped anywhere, resumed under 2 or 3 ranks on 1 or 2 threads, with the seed given
# or taken from the journal: the bytes of one process never stopped. Each stop point is
# the journal a kill leaves, made from the finished study's: its units in the order
# they finished ("-": killed before the first).
# Units of some milliseconds, so that every rank computes some.
scan=(--size 40 --steps 2000 --realizations 12 --dilution 0,0.1)
adiabatic=(--size 100 --dynamics adiabatic --realizations 12 --loops 2)
for study in scan adiabatic; do
    declare -n options="$study"
    "$runner" "${options[@]}" --seed 7 --threads 1 --out "$work/whole-$study" \
        >"$work/whole-$study.txt" || fail "$study: one process"
done
while read -r study ranks threads seed kept; do
    declare -n options="$study"
    folder="$work/resumed-$study-$ranks-$threads-$seed-$kept"
    mkdir "$folder"
    "$(dirname "$0")/partial_journal.py" "$work/whole-$study/journal.bin" "$folder/journal.bin" \
        "$kept"
    given=()
    [ "$seed" = omitted ] || given=(--seed "$seed")
    "${mpi[@]}" -n "$ranks" "$runner" "${options[@]}" "${given[@]}" --threads "$threads" \
        --out "$folder" --resume </dev/null >"$folder.txt" 2>"$folder.err" ||
        fail "$study resumed after units $kept on $ranks ranks: $(grep exchange "$folder.err")"
    diff -r "$work/whole-$study" "$folder" >/dev/null ||
        fail "$study resumed after units $kept on $ranks ranks, seed $seed: other files"
    cmp -s "$work/whole-$study.txt" "$folder.txt" ||
        fail "$study resumed after units $kept on $ranks ranks, seed $seed: another summary"
done <<'CASES'
scan 2 1 omitted -
scan 2 1 omitted 1,2,5
scan 2 2 7 1,2,5
scan 3 1 omitted 7,0,3,19,4,6
scan 3 2 omitted 23
scan 3 1 7 0
adiabatic 2 1 omitted 2
adiabatic 3 2 omitted 0,1
adiabatic 3 1 7 11
CASES

# A stop sent to the ranks (as a batch system does) ends every rank cleanly: mpirun
# returns 130, rank 0 says so once, the journal stays and the lock goes; a rank killed
# outright is named. Either journal resumes on two ranks, without --seed, to the bytes
# of one process never stopped.
long=(--size 100 --steps 10000 --realizations 90)
"$runner" "${long[@]}" --seed 9 --threads 1 --out "$work/long-whole" >"$work/long-whole.txt" ||
    fail "long study: one process"
# mpirun kills what is left of a job one second after a rank dies; a crowded machine
# needs longer for rank 0 to name the dead rank and let the lock go.
for victim in all one; do
    "${launch[@]}" --mca odls_base_sigkill_timeout 20 "$runner" "${long[@]}" --seed 9 \
        --threads 1 --out "$work/stop-$victim" \
        >/dev/null \
        2>"$work/stop.err" &
    mpirun_pid=$!
    # Stop once a realization is journaled: the journal has grown beyond its header.
    header=0
    for _ in $(seq 1000); do
        size=$(stat -c %s "$work/stop-$victim/journal.bin" 2>/dev/null || echo 0)
        [ "$header" -eq 0 ] && header=$size
        [ "$header" -gt 0 ] && [ "$size" -gt "$header" ] &&
            [ "$(pgrep -c -P "$mpirun_pid")" -eq 3 ] && break
        sleep 0.01
    done
    ranks=$(pgrep -P "$mpirun_pid" | tr '\n' ' ')
    if [ "$victim" = all ]; then
        # shellcheck disable=SC2086
        kill -TERM $ranks
    else
        # A rank that dies is named; the others stop.
        # (a rank other than 0: rank 0 writes the files and names the dead one)
        victim_pid=
        for rank_pid in $ranks; do
            if tr '\0' '\n' <"/proc/$rank_pid/environ" | grep -qx 'OMPI_COMM_WORLD_RANK=0'; then
                zero_pid=$rank_pid
            elif [ -z "$victim_pid" ]; then
                victim_pid=$rank_pid
            fi
        done
        # The hardest moment: the rank dies with a result on its way that rank 0 has
        # not taken yet (rank 0 paused meanwhile, the victim's realization long done),
        # so rank 0 must not wait for the rest of that message.
        kill -STOP "$zero_pid"
        sleep 0.5
        kill -KILL "$victim_pid"
        sleep 0.2
        kill -CONT "$zero_pid"
    fi
    wait "$mpirun_pid"
    status=$?
    if [ "$victim" = all ]; then
        [ "$status" -eq 130 ] || fail "a stop of every rank: mpirun returned $status"
        [ "$(grep -c '^exchange-bias-run: stopped; the finished realizations are kept for --resume.$' "$work/stop.err")" -eq 1 ] ||
            fail "stop message: $(cat "$work/stop.err")"
    else
        [ "$status" -ne 0 ] || fail "a dead rank gave status 0"
        grep -q "^exchange-bias-run: rank [12] did not answer the stop" "$work/stop.err" ||
            fail "the dead rank was not named: $(cat "$work/stop.err")"
    fi
    [ "$(ls -A "$work/stop-$victim")" = journal.bin ] ||
        fail "a stopped job left $(ls -A "$work/stop-$victim")"
    "${mpi[@]}" -n 2 "$runner" "${long[@]}" --threads 1 --out "$work/stop-$victim" \
        --resume >"$work/stop-$victim.txt" 2>"$work/stop.err" ||
        fail "resuming after a stop of $victim: $(grep exchange "$work/stop.err")"
    diff -r "$work/long-whole" "$work/stop-$victim" >/dev/null ||
        fail "resumed after a stop of $victim: other files than one process never stopped"
    cmp -s "$work/long-whole.txt" "$work/stop-$victim.txt" ||
        fail "resumed after a stop of $victim: another summary"
done

# Bad input: every rank refuses it, rank 0 says so once.
"${launch[@]}" "$runner" --dilution 0,x >/dev/null 2>"$work/bad.err"
[ "$(grep -c "^exchange-bias-run: --dilution: 'x' is not a valid floating point value.$" \
    "$work/bad.err")" -eq 1 ] || fail "bad input under mpirun: $(cat "$work/bad.err")"
# So does a memory refusal, met by every rank on its own node.
"${launch[@]}" "$runner" --steps 2000000000 --realizations 3 >/dev/null 2>"$work/memory.err"
[ "$(grep -c "^exchange-bias-run: --steps/--realizations: the loops" "$work/memory.err")" -eq 1 ] ||
    fail "memory refusal under mpirun: $(cat "$work/memory.err")"

finish "runner under mpirun"

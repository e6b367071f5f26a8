#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner under mpirun: three ranks write the same bytes as one process on one thread,
# and a failing point is named with its seed while the others are written.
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

# A stop sent to the ranks (as a batch system does) ends every rank cleanly: mpirun
# returns 130, rank 0 says so once, the journal stays and the lock goes.
long=(--size 300 --steps 3000 --realizations 200 --threads 1)
for victim in all one; do
    "${launch[@]}" "$runner" "${long[@]}" --out "$work/stop-$victim" >/dev/null 2>"$work/stop.err" &
    mpirun_pid=$!
    # Stop once a realization is journaled: the journal has grown beyond its header.
    header=0
    for _ in $(seq 400); do
        size=$(stat -c %s "$work/stop-$victim/journal.bin" 2>/dev/null || echo 0)
        [ "$header" -eq 0 ] && header=$size
        [ "$header" -gt 0 ] && [ "$size" -gt "$header" ] &&
            [ "$(pgrep -c -P "$mpirun_pid")" -eq 3 ] && break
        sleep 0.05
    done
    ranks=$(pgrep -P "$mpirun_pid" | tr '\n' ' ')
    if [ "$victim" = all ]; then
        # shellcheck disable=SC2086
        kill -TERM $ranks
    else
        # A rank that dies is named; the others stop.
        # (a rank other than 0: rank 0 writes the files and names the dead one)
        for rank_pid in $ranks; do
            tr '\0' '\n' <"/proc/$rank_pid/environ" | grep -qx 'OMPI_COMM_WORLD_RANK=0' ||
                { victim_pid=$rank_pid; break; }
        done
        kill -KILL "$victim_pid"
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
            fail "the dead rank was not named: $(grep exchange "$work/stop.err")"
    fi
    [ "$(ls -A "$work/stop-$victim")" = journal.bin ] ||
        fail "a stopped job left $(ls -A "$work/stop-$victim")"
done

# Bad input: every rank refuses it, rank 0 says so once.
"${launch[@]}" "$runner" --dilution 0,x >/dev/null 2>"$work/bad.err"
[ "$(grep -c "^exchange-bias-run: --dilution: 'x' is not a valid floating point value.$" \
    "$work/bad.err")" -eq 1 ] || fail "bad input under mpirun: $(cat "$work/bad.err")"
# So does a memory refusal, met by every rank on its own node.
"${launch[@]}" "$runner" --steps 1000000000 >/dev/null 2>"$work/memory.err"
[ "$(grep -c "^exchange-bias-run: --steps/--realizations: the loops" "$work/memory.err")" -eq 1 ] ||
    fail "memory refusal under mpirun: $(cat "$work/memory.err")"

finish "runner under mpirun"

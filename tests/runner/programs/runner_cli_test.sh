#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner as a program: exit statuses, messages, files left behind, and outputs
# that do not depend on the thread count.
set -uo pipefail
runner="$1"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

# expect STATUS STDERR-LINE -- ARGUMENTS...: runs the runner in an empty folder.
expect() {
    local status="$1" message="$2"
    shift 3
    rm -rf "$work/run" && mkdir "$work/run"
    (cd "$work/run" && "$runner" "$@" >"$work/stdout" 2>"$work/stderr")
    local actual=$?
    [ "$actual" -eq "$status" ] || fail "$* exited $actual, expected $status"
    if [ -n "$message" ]; then
        [ "$(cat "$work/stderr")" = "$message" ] || fail "$*: stderr was '$(cat "$work/stderr")'"
    fi
}

# Bad input: one line naming the option, status 2, and no folder or file created.
expect 2 "exchange-bias-run: --dilution: 'abc' is not a valid floating point value." -- \
    --dilution abc --out study
[ ! -e "$work/run/study" ] || fail "bad input created the output folder"
expect 2 "" -- --sizes 5
grep -q -- "^exchange-bias-run: .*not expected.*--sizes" "$work/stderr" || fail "unknown option"
expect 2 "" -- --size 46340 --out study
grep -q "^exchange-bias-run: --size: a lattice of 46340 x 46340 sites needs about" "$work/stderr" ||
    fail "memory refusal message: $(cat "$work/stderr")"
[ ! -e "$work/run/study" ] || fail "the memory refusal created the output folder"
expect 2 "" -- --steps 2000000000 --realizations 1000 --out study
grep -q "^exchange-bias-run: --steps/--realizations: the loops of all realizations need about" \
    "$work/stderr" || fail "loop memory refusal: $(cat "$work/stderr")"
[ ! -e "$work/run/study" ] || fail "the loop memory refusal created the output folder"
touch "$work/file"
expect 2 "" -- --size 5 --out "$work/file/study"
grep -q "^exchange-bias-run: --out: cannot write to" "$work/stderr" || fail "unwritable folder"

# Every input that cannot give a meaningful study is refused before any work: status 2,
# one line naming the option and what to change, and no folder.
while IFS='|' read -r message arguments; do
    eval "expect 2 \"exchange-bias-run: \$message\" -- $arguments --out study"
    [ ! -e "$work/run/study" ] || fail "$arguments: a refusal left the output folder"
done <<'CASES'
--enhancement: '1e400' is beyond the range of a double (magnitudes up to about 1.8e308): give a smaller value.|--enhancement 1e400
--sd: '1e400' is beyond the range of a double (magnitudes up to about 1.8e308): give a smaller value.|--sd 1e400
--steps: '-1' is not a valid number of field steps: use 1 or more.|--steps -1
--steps: '0' is not a valid number of field steps: use 1 or more.|--dilution 0,0.1 --steps 10,0
--h0/--hmin: the loop sweeps from H0 down to Hmin and back, so --h0 must be above --hmin (here '0' and '0'): give a wider field range.|--h0 0 --hmin 0
--snapshots: the field of 'up-1e400' lies outside the loop, which sweeps from 3 to -3: give fields from --hmin to --h0.|--snapshots up:1e400
--snapshots: the field of 'down-4' lies outside the loop, which sweeps from 3 to -3: give fields from --hmin to --h0.|--snapshots down:4
--threads: '' is not a valid number of threads: use 1 to 4096.|--threads ''
--size: '0x10' is a hexadecimal number: give it in decimal digits (16).|--size 0x10
--independent-points: only the points of a scan can have realizations of their own; give an option a list or range, or drop --independent-points.|--independent-points
--size: given more than once: give it once (a list such as 1,2,3 scans several values).|--size 4 --size 5 --size 6
CASES
expect 2 "exchange-bias-run: --force: it replaces the study in an --out folder; give the folder." -- \
    --force
expect 2 "exchange-bias-run: --out: '/proc/self/status' is a file, not a folder: choose another name." \
    -- --size 5 --out /proc/self/status
# A folder that takes no files is an output that cannot be written: status 1, saying so.
expect 1 "" -- --size 5 --out /proc
grep -q "^exchange-bias-run: --out: cannot write to '/proc': .*: choose a folder where files can be written" \
    "$work/stderr" || fail "--out /proc: $(cat "$work/stderr")"

# A command error inside a realization names it and its seed; status 1, no files but the
# journal of what finished.
expect 1 "exchange-bias-run: realization 0 (seed 5): Floating point overflow." -- \
    --sd 1E308 --seed 5 --realizations 3 --out study
[ "$(ls -A "$work/run/study")" = journal.bin ] || fail "a failed study left files"

# Help and version go to stdout with status 0.
expect 0 "" -- --help
grep -q -- "--realizations R" "$work/stdout" || fail "--help lists no options"
expect 0 "" -- --version
grep -Eq "^exchange-bias-run [0-9]+\.[0-9]+" "$work/stdout" || fail "--version: $(cat "$work/stdout")"

# One thread and two threads write the same bytes.
for threads in 1 2; do
    "$runner" --size 12 --steps 40 --realizations 5 --seed 4294967294 --threads "$threads" \
        --out "$work/threads-$threads" >"$work/table-$threads" 2>/dev/null ||
        fail "study on $threads threads"
done
diff -r "$work/threads-1" "$work/threads-2" >/dev/null || fail "files differ between 1 and 2 threads"
cmp -s "$work/table-1" "$work/table-2" || fail "summary tables differ between 1 and 2 threads"
for file in summary.json loop.csv mean-loop.csv window.png maps/exchange-constants.png \
    maps/exchange-energy.png maps/spins-hmin.png maps/spins-hmax.png; do
    [ -s "$work/threads-1/$file" ] || fail "missing $file"
done
[ -z "$(find "$work/threads-1" -name '.*')" ] || fail "temporary files left behind"
# Realization r has seed S + r x 2654435769 modulo 2^32: realization 2 of seed
# 4294967294 has seed 1013904240, and loop.csv names it on each of its rows.
grep -q '"seed": 1013904240' "$work/threads-1/summary.json" || fail "seed of realization 2"
[ "$(head -1 "$work/threads-1/loop.csv")" = "realization,seed,branch,step,field,magnetization" ] ||
    fail "loop.csv header"
grep -q '^2,1013904240,down,0,' "$work/threads-1/loop.csv" || fail "loop.csv seed column"
# Every realization sweeps the same fields: the mean loop has one row per step.
points=$(($(wc -l <"$work/threads-1/mean-loop.csv") - 1))
[ "$points" -gt 40 ] || fail "mean-loop.csv has $points rows"
[ "$(wc -l <"$work/threads-1/loop.csv")" -eq $((1 + 5 * points)) ] || fail "loop.csv rows"

# Seeds 1 and 2 with 64 realizations share no realization (with seeds S + r they shared 63).
for seed in 1 2; do
    "$runner" --size 4 --steps 4 --realizations 64 --seed "$seed" --json >"$work/seeds-$seed.json" ||
        fail "seeds study $seed"
    grep -o '"seed": [0-9]*' "$work/seeds-$seed.json" | sed 1d | sort >"$work/seeds-$seed"
done
[ "$(wc -l <"$work/seeds-1")" -eq 64 ] || fail "64 realization seeds"
[ -z "$(comm -12 "$work/seeds-1" "$work/seeds-2")" ] || fail "seeds 1 and 2 share realizations"

# Research figures beside the window's: in the table, summary.json and scan.csv.
grep -q '^hc_down  ' "$work/table-1" || fail "table lacks hc_down"
grep -q '^of the mean loop' "$work/table-1" || fail "table lacks the mean loop's figures"
grep -q '"research_figures"' "$work/threads-1/summary.json" || fail "summary.json research_figures"
grep -q '"mean_loop"' "$work/threads-1/summary.json" || fail "summary.json mean_loop"

# Numeric maps beside the pictures; --maps all for every realization, --snapshots.
"$runner" --size 9 --steps 30 --realizations 3 --seed 2 --maps all --snapshots down:0,up:-1.2 \
    --out "$work/maps" >/dev/null || fail "maps study"
for file in random-fields.npy exchange-constants.npy spins-hmin.npy spins-hmax.npy \
    spins-down-0.npy spins-down-0.png spins-up--1.2.npy spins-up--1.2.png; do
    for folder in maps maps/r-0000 maps/r-0002; do
        [ -s "$work/maps/$folder/$file" ] || fail "missing $folder/$file"
    done
done
cmp -s "$work/maps/maps/random-fields.npy" "$work/maps/maps/r-0000/random-fields.npy" ||
    fail "maps/ is not realization 0's"
! cmp -s "$work/maps/maps/r-0001/random-fields.npy" "$work/maps/maps/r-0002/random-fields.npy" ||
    fail "realizations 1 and 2 have the same random fields"
grep -q '"name": "spins-up--1.2"' "$work/maps/summary.json" || fail "summary.json snapshots"
if /usr/bin/python3 -c "import numpy" 2>/dev/null; then
    # The snapshot's mean spin is the magnetization of its step in loop.csv.
    /usr/bin/python3 - "$work/maps" <<'CHECK' || fail "snapshot against loop.csv"
import csv, json, sys
import numpy
folder = sys.argv[1]
summary = json.load(open(folder + "/summary.json"))
rows = list(csv.DictReader(open(folder + "/loop.csv")))
for r, each in enumerate(summary["per_realization"]):
    for snapshot in each["snapshots"]:
        spins = numpy.load("%s/maps/r-%04d/%s.npy" % (folder, r, snapshot["name"]))
        assert spins.dtype == numpy.int8 and spins.shape == (9, 9)
        branch = snapshot["name"].split("-")[1]
        row = [x for x in rows if x["realization"] == str(r) and x["branch"] == branch
               and x["step"] == str(snapshot["step"])][0]
        assert float(row["field"]) == snapshot["field"]
        assert int(spins.sum()) / 81 == float(row["magnetization"]), (snapshot, row)
CHECK
fi
expect 2 "exchange-bias-run: --maps: 'some' is not 'first' or 'all'." -- --maps some --out study
expect 2 "exchange-bias-run: --snapshots: 'down:x' is not a list of BRANCH:FIELD (down:0,up:-1.2), each once." -- \
    --snapshots down:x --out study
expect 2 "exchange-bias-run: --maps: maps are written with --out only; give the folder." -- --maps all

# Ctrl+C stops the study: status 130 and no file.
signal_after INT 1 "$runner" --size 300 --steps 30000 --realizations 400 --threads 2 \
    --out "$work/stopped" >/dev/null 2>&1
[ "$signalled" -eq 130 ] || fail "Ctrl+C gave status $signalled"
# Only the journal of the finished realizations stays, for --resume.
[ "$(ls -A "$work/stopped")" = "journal.bin" ] ||
    fail "a stopped study left files: $(ls -A "$work/stopped")"

# A scan: one folder per point, in option order with the last option changing fastest,
# and scan.csv with one row per point. A point's files are those of a run at its values.
scan=(--size 10 --steps 30 --realizations 3 --seed 21 --threads 2)
"$runner" "${scan[@]}" --dilution 0,0.1 --sd 1:2:3 --out "$work/scan" >"$work/scan.txt" ||
    fail "scan"
[ "$(cd "$work/scan" && echo *)" = "journal.bin point-000 point-001 point-002 point-003 point-004 point-005 scan.csv summary.json" ] ||
    fail "scan folder: $(ls "$work/scan")"
# Every row names its parameters (the enhancement constant at dilution 0 too) and the
# options the points share.
[ "$(cut -d, -f1-15 "$work/scan/scan.csv")" = "point,size,enhancement,dilution,sd,h0,hmin,steps,dynamics,start,edges,loops,seed,realizations,independent_points
point-000,10,10,0,1,3,-3,30,window,up,copied,1,21,3,false
point-001,10,10,0,1.5,3,-3,30,window,up,copied,1,21,3,false
point-002,10,10,0,2,3,-3,30,window,up,copied,1,21,3,false
point-003,10,10,0.1,1,3,-3,30,window,up,copied,1,21,3,false
point-004,10,10,0.1,1.5,3,-3,30,window,up,copied,1,21,3,false
point-005,10,10,0.1,2,3,-3,30,window,up,copied,1,21,3,false" ] || fail "scan.csv points: $(cut -d, -f1-15 "$work/scan/scan.csv")"
# The scan's summary.json lists its points with their folders, parameters and status.
/usr/bin/python3 - "$work/scan" <<'PYTHON' || fail "the scan's summary.json"
import csv, json, os, sys
folder = sys.argv[1]
scan = json.load(open(os.path.join(folder, "summary.json")))
rows = list(csv.DictReader(open(os.path.join(folder, "scan.csv"))))
assert (scan["seed"], scan["realizations"], scan["independent_points"]) == (21, 3, False), scan
assert scan["dynamics"] == {"dynamics": "window", "start": "up", "edges": "copied", "loops": 1}
assert [p["folder"] for p in scan["points"]] == [r["point"] for r in rows]
for point, row in zip(scan["points"], rows):
    assert point["status"] == "done" and point["message"] is None, point
    own = json.load(open(os.path.join(folder, point["folder"], "summary.json")))
    assert point["parameters"] == own["parameters"], point
    for key, parameter in point["parameters"].items():
        assert parameter["value"] == float(row[key]), (key, parameter, row[key])
PYTHON
head -1 "$work/scan/scan.csv" | grep -q ",exchange_bias_shift_mean,exchange_bias_shift_standard_error,exchange_bias_shift_count," ||
    fail "scan.csv figure columns"
"$runner" "${scan[@]}" --dilution 0.1 --sd 1.5 --out "$work/point" >/dev/null || fail "single point"
diff -r -x journal.bin "$work/point" "$work/scan/point-004" >/dev/null ||
    fail "point-004 differs from its single run"
# Its row holds the point's own means, as its summary.json has them.
mean=$(grep -A1 '"exchange_bias_shift"' "$work/point/summary.json" | sed -n 's/.*"mean": \(.*\),/\1/p')
[ "$(grep '^point-004,' "$work/scan/scan.csv" | cut -d, -f16)" = "$mean" ] || fail "scan.csv mean"
[ "$(grep -c 'seed 21, realizations 3' "$work/scan.txt")" -eq 6 ] || fail "scan summary table"
head -1 "$work/scan/scan.csv" | grep -q ",hc_down_mean,hc_down_standard_error,hc_down_count," ||
    fail "scan.csv research columns"
head -1 "$work/scan/scan.csv" | grep -q ",mean_loop_loop_area,status,message$" || fail "scan.csv mean-loop columns"
# Common random numbers: every point's realization 1 has the same seed; with
# --independent-points point p's realization r has seed S + (p R + r) x 2654435769.
grep -q '"seed": 2654435790' "$work/scan/point-005/summary.json" || fail "common seeds"
"$runner" "${scan[@]}" --dilution 0,0.1 --sd 1:2:3 --independent-points --out "$work/independent" \
    >/dev/null || fail "scan with independent points"
grep -q '"seed": 1161830892,' "$work/independent/point-005/summary.json" ||
    fail "independent seeds: $(grep -m2 '"seed"' "$work/independent/point-005/summary.json")"
grep -q '"independent_points": true' "$work/independent/point-000/summary.json" ||
    fail "summary.json independent_points"
cmp -s "$work/scan/point-000/loop.csv" "$work/independent/point-000/loop.csv" ||
    fail "independent points changed point 0's seeds"
cmp -s "$work/scan/point-001/loop.csv" "$work/independent/point-001/loop.csv" &&
    fail "independent points changed nothing"

# Bad list and range texts name the option; status 2 and no folder.
expect 2 "exchange-bias-run: --sd: '1:2' is not a valid range: use START:STOP:COUNT." -- \
    --sd 1:2 --out study
expect 2 "exchange-bias-run: --dilution: 'x' is not a valid floating point value." -- \
    --dilution 0,x --out study
[ ! -e "$work/run/study" ] || fail "a bad scan created the output folder"

# A run killed mid-way and resumed writes the same bytes as one never stopped.
long=(--size 40 --steps 300 --realizations 8 --dilution 0,0.1)
"$runner" "${long[@]}" --seed 5 --out "$work/whole" >"$work/whole.txt" 2>/dev/null || fail "whole run"
"$runner" "${long[@]}" --seed 5 --threads 2 --out "$work/killed" >/dev/null 2>&1 &
pid=$!
# Some units are journaled once the file outgrows its header.
for _ in $(seq 600); do
    [ "$(stat -c %s "$work/killed/journal.bin" 2>/dev/null || echo 0)" -gt 4000 ] && break
    sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
[ -e "$work/killed/journal.bin" ] || fail "the run ended before it was killed"
# As a kill while the files were being written would leave one: they are staged.
mkdir -p "$work/killed/.exchange-bias-run-staging/point-001/maps"
echo partial >"$work/killed/.exchange-bias-run-staging/point-001/maps/.spins-hmin.png.part-1"
expect 2 "exchange-bias-run: --out: '$work/killed' holds the journal of an unfinished run: continue it with --resume, or delete journal.bin there to start afresh." -- \
    "${long[@]}" --out "$work/killed"
expect 2 "exchange-bias-run: --resume: the journal was written with --sd '2', not '2.5'; resume with the same options." -- \
    "${long[@]}" --sd 2.5 --out "$work/killed" --resume
# The seed comes from the journal; the thread count is free.
"$runner" "${long[@]}" --threads 1 --out "$work/killed" --resume >"$work/resumed.txt" ||
    fail "resume"
diff -r "$work/whole" "$work/killed" >/dev/null || fail "resumed files differ from an uninterrupted run: $(diff -r "$work/whole" "$work/killed")"
cmp -s "$work/whole.txt" "$work/resumed.txt" || fail "resumed summary differs"

finish "runner command line"

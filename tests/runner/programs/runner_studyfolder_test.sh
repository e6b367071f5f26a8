#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A study folder is never mixed, wedged or lost: the folder lock, the study manifest's
# decisions (done, continue, extend, refuse), files moved into place only as a whole set,
# files healed from the journal, no study inside another, kept scan points, and the
# checks made before any work. Each numbered case is a fault once met, with the command
# that showed it.
set -uo pipefail
runner="$1"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"

# run STATUS ARGUMENTS...: runs the runner, stdout and stderr kept in $work/out, $work/err.
run() {
    local status="$1"
    shift
    "$runner" "$@" >"$work/out" 2>"$work/err"
    local actual=$?
    [ "$actual" -eq "$status" ] || fail "$* exited $actual, expected $status: $(head -3 "$work/err")"
}
# says TEXT: stderr holds the line.
says() {
    grep -qF -- "$1" "$work/err" || fail "stderr lacks '$1': $(head -3 "$work/err")"
}
same() {
    diff -r "$1" "$2" >/dev/null || fail "$1 and $2 differ: $(diff -rq "$1" "$2" | head -3)"
}
no_strays() {
    [ -z "$(find "$1" -name '.*')" ] || fail "strays left in $1: $(find "$1" -name '.*')"
}

small=(--size 8 --steps 12 --seed 3)
cd "$work" || exit 1
run 0 "${small[@]}" --realizations 2 --out ref2
run 0 "${small[@]}" --realizations 4 --out ref4
cp -r ref2 study

# (1) A finished study is never overwritten or mixed by another: refused with the first
# difference, with or without --resume; the same options print the summary again.
for extra in "" --resume; do
    run 2 --size 9 --steps 12 --seed 3 --realizations 2 --out study $extra
    says "--out: 'study' holds another study (the journal was written with --size '8', not '9')"
done
run 2 "${small[@]}" --realizations 2 --sd 1,2 --out study
same ref2 study
for extra in "" --resume; do
    run 0 "${small[@]}" --realizations 2 --out study $extra
    grep -q "seed 3, realizations 2" "$work/out" || fail "already done: no summary"
done
# Without --seed the study's seed is taken.
run 0 --size 8 --steps 12 --realizations 2 --out study
same ref2 study
# --force replaces the other study, removing only its own files.
run 0 --size 9 --steps 12 --seed 3 --realizations 2 --out study --force
grep -q '"text": "9"' study/summary.json || fail "--force did not replace the study"
run 0 "${small[@]}" --realizations 2 --out study --force
same ref2 study
# A folder with files of no study is refused, even with --force, and keeps them.
mkdir foreign && echo mine >foreign/notes.txt
for extra in "" --force; do
    run 2 "${small[@]}" --out foreign $extra
    says "holds files of no study of this program ('notes.txt')"
done
[ "$(ls -A foreign)" = notes.txt ] || fail "a refused folder changed: $(ls -A foreign)"
# A scan's folder does not take a plain run beside it.
run 0 "${small[@]}" --sd 1,2 --out scan
run 2 "${small[@]}" --out scan
[ "$(cd scan && echo *)" = "journal.bin point-000 point-001 scan.csv summary.json" ] || fail "scan folder mixed"

# (2) The folder lock: a second run, --resume included, is refused naming the holder.
"$runner" --size 200 --steps 2000 --realizations 50 --threads 1 --out locked >/dev/null 2>&1 &
holder=$!
for _ in $(seq 100); do
    [ -s locked/.exchange-bias-run.lock ] && break
    sleep 0.02
done
for extra in "" --resume; do
    run 2 --size 200 --steps 2000 --realizations 50 --out locked $extra
    says "--out: 'locked' is in use by another run (host $(hostname), pid $holder)"
done
# Nor does a study start inside it.
run 2 "${small[@]}" --out locked/sub
says "--out: 'locked/sub' lies inside the study folder 'locked'"
[ ! -e locked/sub ] || fail "a refused study inside a running one left locked/sub"
kill -INT "$holder"
wait "$holder"
# Simultaneous starts of one study, and of two studies, leave one whole set.
for k in $(seq 4); do "$runner" "${small[@]}" --realizations 2 --out race >/dev/null 2>&1 & done
wait
same ref2 race
for k in $(seq 2); do
    "$runner" "${small[@]}" --realizations 2 --out mixed >/dev/null 2>&1 &
    "$runner" "${small[@]}" --realizations 2 --sd 1.5 --out mixed >/dev/null 2>&1 &
done
wait
run 0 "${small[@]}" --realizations 2 --sd 1.5 --out ref-sd
diff -r ref2 mixed >/dev/null || same ref-sd mixed

# The lock file is never written through a link, nor into anything but a file of its
# own: whatever takes its name is refused and left as it was.
echo precious >precious.txt
for kind in symlink dangling folder fifo hardlink; do
    cp -r ref2 "lock-$kind"
    lock="lock-$kind/.exchange-bias-run.lock"
    case $kind in
        symlink) ln -s ../precious.txt "$lock" ;;
        dangling) ln -s ../nowhere "$lock" ;;
        folder) mkdir "$lock" ;;
        fifo) mkfifo "$lock" ;;
        hardlink) ln precious.txt "$lock" ;;
    esac
    run 2 "${small[@]}" --realizations 2 --out "lock-$kind"
    says "--out: 'lock-$kind/.exchange-bias-run.lock' "
    says ", not a lock file of this program: remove it, or use another folder."
    [ "$(cat precious.txt)" = precious ] || fail "a $kind lock file changed precious.txt"
    [ ! -e nowhere ] || fail "a dangling lock link made its target"
    [ -e "$lock" ] || [ -L "$lock" ] || fail "the $kind lock file was removed"
done

# No study inside another: a folder below a study's (or a locked folder) is refused and
# not made; a folder of the user's inside a study never wedges it, and a new set never
# replaces one.
cp -r ref2 outer
for inner in outer/sub outer/a/b; do
    run 2 "${small[@]}" --out "$inner"
    says "--out: '$inner' lies inside the study folder 'outer' (its journal)"
done
[ "$(ls -A outer)" = "$(ls -A ref2)" ] || fail "a refused inner study left $(ls -A outer)"
mkdir outer/sub && echo mine >outer/sub/notes.txt
run 0 "${small[@]}" --realizations 2 --out outer
run 0 "${small[@]}" --realizations 4 --out outer
diff -r -x sub ref4 outer >/dev/null || fail "a user's folder inside kept the study from growing"
run 0 --size 9 --steps 12 --seed 3 --out outer --force
[ "$(cat outer/sub/notes.txt)" = mine ] || fail "--force removed the user's folder"
mkdir outer/point-001
run 1 "${small[@]}" --sd 1,2 --out outer --force
says "outer/point-001' is not this study's, and the new files would replace it"
[ -z "$(ls -A outer/point-001)" ] || fail "the user's point-001 was replaced"

# A done study heals: every file its journal makes that is missing or differs is written
# again (one line names them), with or without --resume; an intact one prints nothing.
run 0 "${small[@]}" --realizations 2 --sd 1,2 --out scanref
while IFS='|' read -r reference damage restored; do
    rm -rf healed && cp -r "$reference" healed
    (cd healed && eval "$damage")
    for extra in "" --resume; do
        [ "$reference" = scanref ] && scan=(--sd 1,2) || scan=()
        run 0 "${small[@]}" --realizations 2 "${scan[@]}" --out healed $extra
        if [ -z "$extra" ]; then
            [ "$(cat "$work/err")" = "exchange-bias-run: restored from the journal: $restored." ] ||
                fail "healing after '$damage': $(cat "$work/err")"
        else
            [ ! -s "$work/err" ] || fail "an intact study after '$damage': $(cat "$work/err")"
        fi
        same "$reference" healed
    done
done <<'CASES'
ref2|echo junk >loop.csv|loop.csv
ref2|rm summary.json|summary.json
ref2|rm -r maps|maps/
ref2|truncate -s 100 maps/spins-hmin.npy; rm window.png|maps/spins-hmin.npy, window.png
scanref|rm -r point-001/maps; echo x >>scan.csv|point-001/maps/, scan.csv
CASES

# --resume and --force together contradict each other when the options differ: refused,
# the study kept. --force gives a new study a seed of its own, never the old one's.
cp -r ref2 contradicted
run 2 --size 9 --steps 12 --realizations 2 --out contradicted --resume --force
says "--resume --force: --resume continues the study in 'contradicted' and --force replaces it, but the journal was written with --size '8', not '9'"
same ref2 contradicted
run 0 --size 9 --steps 12 --realizations 2 --out contradicted --force
grep -q "^seed 3," "$work/out" && fail "--force took the replaced study's seed"
# --resume needs a journal to continue: a missing or empty folder is refused and not made.
mkdir empty
for folder in missing empty; do
    run 2 "${small[@]}" --out "$folder" --resume
    says "--resume: '$folder' "
done
[ ! -e missing ] && [ -z "$(ls -A empty)" ] || fail "a refused --resume left files"

# (5) Extension: more realizations keep the finished ones; the files are those of a run
# made with the larger count at once. Fewer are refused.
cp -r ref2 extended
run 0 "${small[@]}" --realizations 4 --out extended
same ref4 extended
run 2 "${small[@]}" --realizations 3 --out extended
says "--realizations: 'extended' holds 4 realizations of this study; 3 would discard finished ones"
# A resumed unfinished run can be extended as well.
cp -r ref2 grown
run 0 "${small[@]}" --realizations 4 --out grown --resume
same ref4 grown

# (4) One failing scan point: the others are written, scan.csv marks it, status 1, the
# journal kept, and the failure named with its seed.
run 1 "${small[@]}" --realizations 2 --sd 1,2,1E308 --out failscan
[ "$(cat "$work/err")" = "exchange-bias-run: point-002 (--sd 1E308), realization 0 (seed 3): Floating point overflow." ] ||
    fail "failed point message: $(cat "$work/err")"
[ "$(cd failscan && echo *)" = "journal.bin point-000 point-001 scan.csv summary.json" ] ||
    fail "failscan folder: $(ls failscan)"
[ "$(cut -d, -f1 failscan/scan.csv | tr '\n' ' ')" = "point point-000 point-001 point-002 " ] ||
    fail "failscan rows"
grep -q '^point-002,.*,failed,"point-002 (--sd 1E308), realization 0 (seed 3): Floating point overflow."$' \
    failscan/scan.csv || fail "scan.csv status of the failed point"
grep -q '^point-000,.*,done,$' failscan/scan.csv || fail "scan.csv status of a good point"
[ "$(grep -c "seed 3, realizations 2" "$work/out")" -eq 2 ] || fail "summary of the good points"
# Every point is listed with its status, in the table and in JSON.
[ "$(grep '^point-' "$work/out")" = "point-000: done
point-001: done
point-002: failed: point-002 (--sd 1E308), realization 0 (seed 3): Floating point overflow." ] ||
    fail "the table's points: $(grep '^point-' "$work/out")"
run 1 "${small[@]}" --realizations 2 --sd 1,2,1E308 --json
/usr/bin/python3 - "$work/out" <<'CHECK' || fail "--json lacks a point's status"
import json, sys
points = json.load(open(sys.argv[1]))
assert [(p["point"], p["status"]) for p in points] == [
    ("point-000", "done"), ("point-001", "done"), ("point-002", "failed")], points
assert points[2]["message"].endswith("Floating point overflow.") and "figures" in points[0]
assert points[2]["parameters"]["sd"]["text"] == "1E308"
CHECK
run 0 "${small[@]}" --realizations 2 --sd 2 --out good
diff -r -x journal.bin good failscan/point-001 >/dev/null || fail "a kept point differs from its own run"

# (6) An empty or header-less journal counts as none.
for bytes in 0 9; do
    mkdir "wedged-$bytes"
    head -c "$bytes" ref2/journal.bin >"wedged-$bytes/journal.bin"
    run 0 "${small[@]}" --realizations 2 --out "wedged-$bytes"
    same ref2 "wedged-$bytes"
done

# (7) Temporary files and probes of killed runs are removed by the next run; an entry
# that cannot be replaced fails the run before anything moves, leaving no stray.
cp -r ref2 strays
touch strays/.summary.json.part-18417 strays/..exchange-bias-run-probe.part-77
mkdir -p strays/.exchange-bias-run-staging/maps && touch strays/.exchange-bias-run-staging/loop.csv
run 0 "${small[@]}" --realizations 2 --out strays
same ref2 strays
cp -r ref2 blocked
rm blocked/summary.json && mkdir blocked/summary.json
run 1 "${small[@]}" --realizations 4 --out blocked
says "summary.json: cannot replace a folder with a file"
no_strays blocked
cmp -s ref2/loop.csv blocked/loop.csv || fail "a failed commit changed loop.csv"
# A kill between the decided move and its end is finished by the next run.
cp -r ref2 halfway
mkdir halfway/.exchange-bias-run-commit
cp ref4/loop.csv ref4/journal.bin halfway/.exchange-bias-run-commit/
cp -r ref4/maps halfway/.exchange-bias-run-commit/
cp ref4/summary.json ref4/mean-loop.csv ref4/window.png halfway/
run 0 "${small[@]}" --realizations 4 --out halfway
same ref4 halfway

# (3) and (6) on a full disk: a set being replaced stays whole, and no empty journal is
# left. Needs a small file system of its own.
if [ "$(id -u)" -eq 0 ] && mkdir disk && mount -t tmpfs -o size=600k tmpfs disk 2>/dev/null; then
    # A disk full at the start is an output that cannot be written (status 1), and leaves
    # no folder, nor an empty journal to wedge it.
    dd if=/dev/zero of=disk/filler bs=1k count=1000 2>/dev/null
    run 1 "${small[@]}" --realizations 2 --out disk/study
    says "No space left on device"
    [ ! -e disk/study ] || fail "a full disk at the start left $(ls -A disk/study)"
    rm disk/filler
    run 0 "${small[@]}" --realizations 2 --out disk/study
    same ref2 disk/study
    # Room for the lock and the journal, not for the new set's window picture.
    free=$(($(stat -f -c '%a * %S / 1024' disk) - 40))
    dd if=/dev/zero of=disk/filler bs=1k count="$free" 2>/dev/null
    run 1 "${small[@]}" --realizations 4 --out disk/study
    says "No space left on device"
    # The journal holds the extension so far; the set in place is the old one, whole.
    diff -r -x journal.bin ref2 disk/study >/dev/null || fail "a full disk mixed the set"
    no_strays disk/study
    rm disk/filler
    run 0 "${small[@]}" --realizations 4 --out disk/study --resume
    same ref4 disk/study
    umount disk
else
    echo "skipped: the full-disk cases need root to mount a small tmpfs"
fi

# (8) Scans are counted and checked before anything is built.
run 2 --size 4 --steps 4 --sd 0:1:1000000 --h0 1:2:1000000 --seed 1
says "--sd/--h0: the scan would have 1000000 x 1000000 points; at most 1000000 are allowed."
run 2 --enhancement 1,2 --hmin -4:-3:1000000 --steps 1:2:3:4
says "--steps: '1:2:3:4' is not a valid range: use START:STOP:COUNT."

# (9) The memory estimate saturates instead of wrapping, counts the loops a run keeps,
# and respects the process's address-space limit.
run 2 --size 4 --steps 16777212 --realizations 1099511627776
says "--steps/--realizations: the loops of all realizations need about"
run 2 --steps 2000000000 --realizations 3
says "--steps/--realizations: the loops of all realizations need about"
(ulimit -v 3000000 && run 2 --size 20000 --steps 2 && says "--size: a lattice of 20000 x 20000 sites")

# (10) SIGTERM or SIGINT stop the run with 130 at any phase, from the program's first
# instruction (once the dynamic loader is done) to the writing of the files, which are
# then not put in place.
catches_term() {
    local mask
    mask=$(sed -n 's/^SigCgt:\t//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mask" ] && [ $((0x$mask & 0x4000)) -ne 0 ]
}
for delay in 0 0.01 0.03; do
    "$runner" --size 300 --steps 3000 --realizations 8 --out "early-$delay" >/dev/null 2>&1 &
    pid=$!
    until catches_term "$pid"; do sleep 0.001; done
    sleep "$delay"
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq 130 ] || fail "SIGTERM after ${delay}s gave status $status"
done
# The signal comes once the files are being staged, also between two points of a large
# scan's output phase: 130, one "stopped" line, and no file put in place.
# stop_once_staged SIGNAL FOLDER ENTRY ARGUMENTS...: signalled once the staging folder
# holds ENTRY.
stop_once_staged() {
    local signal="$1" folder="$2" entry="$3"
    shift 3
    "$runner" "$@" --out "$folder" >/dev/null 2>"$work/err" &
    local pid=$!
    for _ in $(seq 3000); do
        [ -e "$folder/.exchange-bias-run-staging$entry" ] && break
        sleep 0.01
    done
    kill "-$signal" "$pid"
    wait "$pid"
    local status=$?
    [ "$status" -eq 130 ] || fail "SIG$signal while writing $folder gave status $status"
    [ "$(ls -A "$folder")" = journal.bin ] || fail "a stop while writing left $(ls -A "$folder")"
    [ "$(grep -c 'stopped' "$work/err")" -eq 1 ] || fail "stop message: $(cat "$work/err")"
}
stop_once_staged INT writing "" --size 2 --steps 10000 --realizations 60 --seed 1
stop_once_staged TERM outputphase /point-001 --size 2 --steps 4 --sd 0.5:1:300 --seed 1

# (11) A write error on standard output is an error.
"$runner" "${small[@]}" >/dev/full 2>"$work/err"
[ $? -eq 1 ] || fail "a summary into a full device did not fail"
says "cannot write to standard output: No space left on device"

# (12) Messages state the real limits and name what is wrong.
ln -s nowhere dangling
while IFS='|' read -r message arguments; do
    # shellcheck disable=SC2086
    eval "run 2 $arguments"
    [ "$(cat "$work/err")" = "exchange-bias-run: $message" ] ||
        fail "$arguments: stderr was '$(cat "$work/err")'"
done <<'CASES'
--realizations: '9223372036854775807' is not a valid number of realizations: use 1 to 1099511627776 (2^40).|--realizations 9223372036854775807
--out: 'dangling' is a symbolic link to 'nowhere', which does not exist.|--size 5 --out dangling
argument 3 is empty (after '5'): remove it, or give the option it belongs to a value.|--size 5 ""
--dilution: '0,04' has the item '04' with a leading zero: the decimal separator is '.' (0.04), the list separator ','.|--dilution 0,04
--steps: '0' is not a valid number of field steps: use 1 or more.|--steps 0
CASES

# (14) A range of terminating decimals gives the texts as typed: point 6 of 0:0.18:10 is
# the study of 0.12, window picture included; other ranges say they are extended.
run 0 --size 6 --steps 8 --seed 2 --dilution 0:0.18:10 --out decimal
[ "$(ls decimal/point-*/window.png | wc -l)" -eq 10 ] || fail "window.png missing in a decimal range"
run 0 --size 6 --steps 8 --seed 2 --dilution 0.12 --out typed
diff -r -x journal.bin typed decimal/point-006 >/dev/null || fail "0:0.18:10 does not give 0.12 as typed"
run 0 --size 6 --steps 8 --seed 2 --sd 0:1:4
grep -q "sd 0.33333333333333333334 (extended precision)" "$work/out" || fail "extended range unmarked"

finish "runner study folders"

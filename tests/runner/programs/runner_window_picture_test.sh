#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# window.png comes from the window program: found beside the runner or on PATH, drawn
# the same whatever the caller's environment, and when it is missing or fails the run
# still writes every other file and says why in one line.
#   runner_window_picture_test.sh RUNNER WINDOW-PROGRAM
set -uo pipefail
runner="$(realpath "$1")"
window="$(realpath "$2")"
# shellcheck source=../../support/runner_checks.sh
source "$(dirname "$0")/../../support/runner_checks.sh"
study=(--size 12 --steps 40 --seed 3 --realizations 2)

# run NAME RUNNER [ENV...] -- ARGUMENTS...: runs a runner in $work/NAME with --out study.
run() {
    local name="$1" program="$2"
    shift 2
    local environment=()
    while [ "$1" != -- ]; do
        environment+=("$1")
        shift
    done
    shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && env "${environment[@]}" "$program" --quiet "$@" --out study \
        >"$work/$name/stdout" 2>"$work/$name/stderr")
    status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status: $(cat "$work/$name/stderr")"
}

# A copy of the runner alone in a folder of its own.
lone_runner() {
    mkdir -p "$work/$1/bin"
    cp "$runner" "$work/$1/bin/exchange-bias-run"
    echo "$work/$1/bin/exchange-bias-run"
}

# Beside the runner (in the build tree, a link to the window program's build).
run beside "$runner" -- "${study[@]}"
[ ! -s "$work/beside/stderr" ] || fail "beside: stderr: $(cat "$work/beside/stderr")"
"$window" --render-png=- --seed=3 --size=12 --steps=40 >"$work/drawn.png" ||
    fail "the window program cannot draw the study"
cmp -s "$work/beside/study/window.png" "$work/drawn.png" ||
    fail "window.png is not the window program's picture of the study"

# The window program on its own: to a file, and a command's failure as the window's
# message box would say it, with status 1 and no file.
"$window" --render-png="$work/drawn-file.png" --seed=3 --size=12 --steps=40 &&
    cmp -s "$work/drawn-file.png" "$work/drawn.png" || fail "--render-png to a file"
"$window" --render-png="$work/too-large.png" --size=301 2>"$work/too-large.err"
status=$?
[ "$status" -eq 1 ] && [ ! -e "$work/too-large.png" ] &&
    [ "$(cat "$work/too-large.err")" = "exchange-bias: '301' is not a valid lattice size: use 1 to 300." ] ||
    fail "--render-png of a failing command: status $status, $(cat "$work/too-large.err")"

# The caller's toolkit and locale settings change nothing.
run settings "$runner" QT_SCALE_FACTOR=2 QT_STYLE_OVERRIDE=windows QT_QPA_PLATFORM=xcb \
    LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 -- "${study[@]}"
cmp -s "$work/beside/study/window.png" "$work/settings/study/window.png" ||
    fail "window.png depends on the caller's environment"

# On PATH, when it is not beside the runner.
mkdir -p "$work/window-bin"
ln -s "$(realpath "$window")" "$work/window-bin/exchange-bias"
run on-path "$(lone_runner on-path)" PATH="$work/window-bin" -- "${study[@]}"
cmp -s "$work/beside/study/window.png" "$work/on-path/study/window.png" ||
    fail "window.png of the window program found on PATH"

# Missing: one line, every other file as before, the run done.
missing="exchange-bias-run: window.png not written: no window program exchange-bias beside exchange-bias-run or on PATH"
run missing "$(lone_runner missing)" PATH="$work/empty" -- "${study[@]}"
[ "$(cat "$work/missing/stderr")" = "$missing" ] ||
    fail "missing: stderr was '$(cat "$work/missing/stderr")'"
[ ! -e "$work/missing/study/window.png" ] || fail "missing: a window.png"
diff -r -x window.png -x journal.bin "$work/beside/study" "$work/missing/study" >/dev/null ||
    fail "missing: the other files differ"
[ -s "$work/missing/study/journal.bin" ] || fail "missing: no journal"
cmp -s "$work/beside/stdout" "$work/missing/stdout" || fail "missing: the summary differs"

# A scan says it once, not once a point.
run missing-scan "$work/missing/bin/exchange-bias-run" PATH="$work/empty" -- \
    "${study[@]}" --dilution 0.1,0.2
[ "$(cat "$work/missing-scan/stderr")" = "${missing/not written/not written from point-000 on}" ] ||
    fail "missing in a scan: stderr was '$(cat "$work/missing-scan/stderr")'"
[ -s "$work/missing-scan/study/point-001/summary.json" ] || fail "missing in a scan: no files"

# Failing: its last line of errors, every other file, the run done.
failing="$(lone_runner failing)"
printf '#!/bin/sh\necho "starting" >&2\necho "exchange-bias: cannot draw" >&2\nexit 3\n' \
    >"$work/failing/bin/exchange-bias"
chmod +x "$work/failing/bin/exchange-bias"
run failing "$failing" -- "${study[@]}"
expected="exchange-bias-run: window.png not written: $work/failing/bin/exchange-bias failed: exit status 3: exchange-bias: cannot draw"
[ "$(cat "$work/failing/stderr")" = "$expected" ] ||
    fail "failing: stderr was '$(cat "$work/failing/stderr")'"
[ ! -e "$work/failing/study/window.png" ] || fail "failing: a window.png"
diff -r -x window.png -x journal.bin "$work/beside/study" "$work/failing/study" >/dev/null ||
    fail "failing: the other files differ"

# Each point's picture is that of a run with the point's values alone: the window's
# program-wide state of one point never reaches the next.
run scan "$runner" -- --size 50 --steps 60 --seed 1 --dilution 0.12,0.14
run single "$runner" -- --size 50 --steps 60 --seed 1 --dilution 0.14
cmp -s "$work/scan/study/point-001/window.png" "$work/single/study/window.png" ||
    fail "a scan point's window.png differs from its single run's"

finish "runner window picture"

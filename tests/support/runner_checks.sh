# SPDX-License-Identifier: MIT
# Shared by the runner's program tests (sourced): a scratch folder removed at exit, and
# failures counted so that one run reports every check that failed.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# signal_after SIGNAL SECONDS COMMAND...: runs the command in the background, sends it the
# signal after that many seconds and leaves its exit status in $signalled.
signal_after() {
    local signal="$1" delay="$2"
    shift 2
    "$@" &
    local pid=$!
    sleep "$delay"
    kill "-$signal" "$pid"
    wait "$pid"
    signalled=$?
}

# refused MESSAGE -- ARGUMENTS...: the runner ($runner) exits with status 2 and that one
# line, and makes no folder.
refused() {
    local message="$1"
    shift 2
    rm -rf "$work/refused"
    "$runner" "$@" --out "$work/refused" >/dev/null 2>"$work/stderr"
    local status=$?
    [ "$status" -eq 2 ] || fail "$* exited $status, expected 2"
    [ "$(cat "$work/stderr")" = "exchange-bias-run: $message" ] ||
        fail "$*: stderr was '$(cat "$work/stderr")'"
    [ ! -e "$work/refused" ] || fail "$*: a refused run made its folder"
}

# Ends the test: status 1 if any check failed.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "$1: all checks passed"
}

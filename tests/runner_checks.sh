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

# Ends the test: status 1 if any check failed.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "$1: all checks passed"
}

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

# Ends the test: status 1 if any check failed.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failed"
        exit 1
    fi
    echo "$1: all checks passed"
}

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The runner starts where no GUI library is installed, and the window links no MPI: the
# libraries the dynamic linker loads for each program, as ldd lists them.
#   program_libraries_test.sh RUNNER WINDOW-PROGRAM
set -uo pipefail
if ! command -v ldd >/dev/null; then
    echo "ldd is not installed: skipped"
    exit 77
fi
failures=0

# forbid PROGRAM LIBRARY...: PROGRAM loads none of the libraries.
forbid() {
    local program="$1"
    shift
    local libraries
    libraries=$(ldd "$program") || {
        echo "FAIL: ldd $program"
        failures=$((failures + 1))
        return
    }
    for library in "$@"; do
        if grep -q "^[[:space:]]*$library\.so" <<<"$libraries"; then
            echo "FAIL: $(basename "$program") loads $library"
            failures=$((failures + 1))
        fi
    done
}

forbid "$1" libQt6Widgets libQt6Gui libX11 libxcb libEGL libGLX libOpenGL
forbid "$2" libmpi libmpi_cxx

[ "$failures" -eq 0 ] || exit 1
echo "program libraries: all checks passed"

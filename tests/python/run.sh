#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python package's tests, with Debian's Python and pytest; skipped (77) with the reason
# where the package was not built or that Python lacks a module they need.
#
#   tests/python/run.sh PACKAGE-FOLDER|none RUNNER [MPIEXEC]
set -uo pipefail
python=/usr/bin/python3
if [ "$1" = none ]; then
    echo "the Python package is not built here (sanitizer build, or no pybind11-dev): skipped"
    exit 77
fi
for module in pytest numpy pandas xarray; do
    if ! "$python" -c "import $module" 2>/dev/null; then
        echo "$python has no $module (Debian: python3-$module): the Python package's tests are skipped"
        exit 77
    fi
done
export PYTHONPATH="$1" EB_RUNNER="$2" EB_MPIEXEC="${3:-}" PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")" && exec "$python" -m pytest -q -p no:cacheprovider -rs .

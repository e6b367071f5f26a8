#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every fenced `sh` command of the README and the guides runs as printed, in a scratch
# folder per document and in document order (a later command may use an earlier one's
# files), with the build's programs on the path and small sizes: --size becomes 12 and
# --realizations 3. Commands that build, install or need a batch system or MPI are left
# out, and named; so are those of the Python package where it is not built or Debian's
# Python lacks pandas and xarray. python3 is Debian's, with the built package on its path.
# Skipped (77) without the system's python3-matplotlib and python3-numpy, which the
# plotting commands need.
#
#   tests/docs/docs_commands_test.sh path/to/exchange-bias-run path/to/exchange-bias-plot
set -uo pipefail
runner="$1"
plot="$2"
cd "$(dirname "$0")/../.."
source tests/support/runner_checks.sh

if ! /usr/bin/python3 -c "import matplotlib, numpy" 2>/dev/null; then
    echo "python3-matplotlib or python3-numpy not found: skipped"
    exit 77
fi
mkdir -p "$work/bin"
ln -s "$(realpath "$runner")" "$work/bin/exchange-bias-run"
ln -s "$(realpath "$plot")" "$work/bin/exchange-bias-plot"
ln -s /usr/bin/python3 "$work/bin/python3"
export PATH="$work/bin:$PATH"
export PYTHONPATH="$(dirname "$(realpath "$runner")")/../python"
python_package=no
/usr/bin/python3 -c "import exchange_bias, pandas, xarray" 2>/dev/null && python_package=yes

ran=0
for document in README.md docs/physics.md docs/cluster.md; do
    name=$(basename "$document" .md)
    scratch="$work/$name"
    mkdir -p "$scratch" "$work/blocks-$name"
    # Each fenced sh block into a file of its own, numbered in document order.
    awk -v folder="$work/blocks-$name" '
        /^```sh$/ { inside = 1; file = sprintf("%s/%03d.sh", folder, ++count); next }
        /^```/ { inside = 0; next }
        inside { print > file }' "$document"
    for file in "$work/blocks-$name"/*.sh; do
        [ -e "$file" ] || continue
        first=$(head -1 "$file")
        if grep -Eq 'install-deps|cpack|cmake |apt install|#SBATCH|mpirun|srun|sudo' "$file"; then
            echo "left out ($document): $first"
            continue
        fi
        if [ "$python_package" = no ] && grep -q "exchange_bias" "$file"; then
            echo "left out ($document, no Python package here): $first"
            continue
        fi
        sed -E -i 's/--size [0-9]+/--size 12/g; s/--realizations [0-9]+/--realizations 3/g' "$file"
        if ! (cd "$scratch" && bash -euo pipefail "$file") >"$work/out" 2>&1; then
            fail "$document: '$first' failed: $(tail -3 "$work/out")"
        fi
        ran=$((ran + 1))
    done
done
[ "$ran" -ge 5 ] || fail "only $ran commands ran"
echo "$ran commands ran"
finish "documents' commands"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Wall time of a scan of 4 points x 8 realizations at N = 200 on one process with one
# thread against two MPI ranks with one thread each (goal: at least 1.8 x), first with
# the summary on stdout only, then with --out (whose window.png pictures rank 0 draws
# alone, after the realizations). A Google Benchmark program cannot start mpirun jobs of
# its own, so this script times them; it also checks that both wrote the same bytes.
# Usage: bench/mpi_scan_bench.sh path/to/exchange-bias-run [repetitions]
set -euo pipefail
runner="$1"
repetitions="${2:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

scan=(--size 200 --realizations 8 --dilution 0,0.02,0.04,0.06 --seed 1 --threads 1)
# One node: shared memory between the ranks, no probing for network fabrics (which
# alone adds about 0.2 s to Open MPI's start here).
launch=(mpirun --oversubscribe --mca pml ob1 --mca btl self,vader -n 2)
[ "$(id -u)" -ne 0 ] || launch+=(--allow-run-as-root)

# The fastest of the repetitions: other load on the machine only ever adds time.
# $1: the extra options; the rest: the command.
fastest() {
    local extra="$1" best=""
    shift
    for _ in $(seq "$repetitions"); do
        rm -rf "$work/out"
        local start end seconds
        start=$(date +%s.%N)
        # shellcheck disable=SC2086
        "$@" "${scan[@]}" $extra >"$work/stdout"
        end=$(date +%s.%N)
        seconds=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc -l)" -eq 1 ]; then
            best=$seconds
        fi
    done
    echo "$best"
}

compare() {
    local label="$1" extra="$2" one two
    one=$(fastest "$extra" "$runner")
    rm -rf "$work/one" && mkdir "$work/one"
    cp -r "$work/stdout" "$work/out" "$work/one/" 2>/dev/null || cp "$work/stdout" "$work/one/"
    two=$(fastest "$extra" "${launch[@]}" "$runner")
    cmp -s "$work/one/stdout" "$work/stdout" || { echo "$label: summaries differ"; exit 1; }
    if [ -d "$work/out" ]; then
        diff -r "$work/one/out" "$work/out" >/dev/null || { echo "$label: files differ"; exit 1; }
    fi
    printf '%s\n  1 process x 1 thread: %.2f s\n  2 ranks x 1 thread:   %.2f s\n  speed-up:             %.2f x\n' \
        "$label" "$one" "$two" "$(echo "$one / $two" | bc -l)"
}

compare "summary on stdout" ""
compare "with --out DIR" "--out $work/out"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), cores: $(nproc)"

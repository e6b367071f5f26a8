#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets (fuzz/) with clang in build-fuzz/ and runs each for
# SECONDS (default 60) under AddressSanitizer and UndefinedBehaviorSanitizer, starting
# from its seed corpus. The inputs it finds go to build-fuzz/corpus/<target>/, kept
# between runs and never written into the repository. A crash, a sanitizer's report, a
# leak or a hang ends the script with status 1, leaving the input in build-fuzz/findings/:
# once the fault is fixed, add that input to fuzz/corpus/<target>/.
#
#   scripts/run-fuzzers.sh [SECONDS]       CI runs 60; 3600 or more for a long search
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
targets=(journal_fuzz scanvalues_fuzz commandline_fuzz)

cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${EB_FUZZ_COMPILER:-clang++-14}" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DEB_FUZZ=ON -DBUILD_TESTING=OFF \
    -DEB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

mkdir -p "$build/findings"
status=0
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    echo "$target: $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" "$build/corpus/$target" \
        "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
        tail -40 "$build/$target.log"
        echo "$target found a fault: the input is in $build/findings/"
        status=1
    fi
done
exit "$status"

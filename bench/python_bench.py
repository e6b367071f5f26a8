#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""A realization run from Python against the same realization run by exchange-bias-run.

Google Benchmark cannot time Python, so the two are timed here, interleaved, each repetition
once in this process (eb.Study(...).run(), results made into tables included) and once by the
runner (a process of its own, its start included), on one thread, and the medians and their
ratio are printed:

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py \\
        --runner build/runner/exchange-bias-run --size 1000 --repetitions 7
"""

import argparse
import statistics
import subprocess
import time

import exchange_bias as eb


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runner", default="exchange-bias-run")
    parser.add_argument("--size", type=int, default=1000)
    parser.add_argument("--steps", type=int, default=300)
    parser.add_argument("--repetitions", type=int, default=7)
    args = parser.parse_args()
    options = dict(size=args.size, steps=args.steps, seed=1, realizations=1)
    command = [args.runner, "--size", str(args.size), "--steps", str(args.steps), "--seed", "1",
               "--realizations", "1", "--threads", "1", "--quiet"]
    timings = {"python": [], "runner": []}
    for _ in range(args.repetitions):
        start = time.perf_counter()
        result = eb.Study(**options).run(threads=1, progress=False)
        result.figures
        timings["python"].append(time.perf_counter() - start)
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        timings["runner"].append(time.perf_counter() - start)
    medians = {name: statistics.median(values) for name, values in timings.items()}
    for name, values in timings.items():
        print(f"{name:7s} median {medians[name] * 1000:9.1f} ms  "
              f"(from {min(values) * 1000:.1f} to {max(values) * 1000:.1f} ms)")
    print(f"python / runner: {medians['python'] / medians['runner']:.3f}")


if __name__ == "__main__":
    main()

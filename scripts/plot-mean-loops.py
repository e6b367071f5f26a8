#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws disorder-averaged hysteresis loops from the runner's mean-loop.csv files.

    scripts/plot-mean-loops.py -o docs/mean-loops-by-dilution.png \\
        "d = 0.05=runs/d0.05/mean-loop.csv" "d = 0.2=runs/d0.2/mean-loop.csv"

Each argument is LABEL=FILE (the last "=" splits them). A file has the columns
branch,step,field,mean_magnetization,standard_error; its rows are drawn in the
order of the file, branch by branch, as one line per loop with a band of one
standard error on either side. Needs matplotlib (Debian: python3-matplotlib).
"""

import argparse
import csv
import sys

COLUMNS = ("branch", "step", "field", "mean_magnetization", "standard_error")


class LoopFileError(Exception):
    pass


def read_mean_loop(path):
    """The loop's branches in file order: [(branch, fields, means, errors)]."""
    with open(path, newline="", encoding="utf-8") as stream:
        reader = csv.DictReader(stream)
        missing = [c for c in COLUMNS if c not in (reader.fieldnames or [])]
        if missing:
            raise LoopFileError(f"{path}: no column {', '.join(missing)}")
        branches = []
        for line, row in enumerate(reader, start=2):
            try:
                point = (float(row["field"]), float(row["mean_magnetization"]),
                         float(row["standard_error"]))
            except (TypeError, ValueError):
                raise LoopFileError(f"{path}:{line}: not a number in {dict(row)}") from None
            if not branches or branches[-1][0] != row["branch"]:
                branches.append((row["branch"], [], [], []))
            for values, value in zip(branches[-1][1:], point):
                values.append(value)
    if not branches:
        raise LoopFileError(f"{path}: no rows")
    return branches


def parse_curve(argument):
    label, separator, path = argument.rpartition("=")
    if not separator or not label or not path:
        raise argparse.ArgumentTypeError(f"'{argument}' is not LABEL=FILE")
    return label, path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("curves", nargs="+", type=parse_curve, metavar="LABEL=FILE")
    parser.add_argument("-o", "--output", required=True, help="PNG file to write")
    parser.add_argument("--title", default="Disorder-averaged hysteresis loops")
    args = parser.parse_args()

    try:
        loops = [(label, read_mean_loop(path)) for label, path in args.curves]
    except (OSError, LoopFileError) as error:
        print(f"plot-mean-loops: {error}", file=sys.stderr)
        return 2

    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, axes = plt.subplots(figsize=(6.4, 4.8), dpi=100)
    for index, (label, branches) in enumerate(loops):
        colour = f"C{index}"
        for number, (_, fields, means, errors) in enumerate(branches):
            axes.plot(fields, means, color=colour, linewidth=1.2,
                      label=label if number == 0 else None)
            axes.fill_between(fields, [m - e for m, e in zip(means, errors)],
                              [m + e for m, e in zip(means, errors)],
                              color=colour, alpha=0.25, linewidth=0)
    axes.axhline(0, color="grey", linewidth=0.6)
    axes.axvline(0, color="grey", linewidth=0.6)
    axes.set_xlabel("applied field H (units of J)")
    axes.set_ylabel("mean magnetization M")
    axes.set_title(args.title)
    axes.legend()
    figure.tight_layout()
    figure.savefig(args.output, format="png")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the figures that compare the runner's dynamics.

    scripts/plot-dynamics.py loops -o docs/dynamics-loops.png \\
        "window=runs/window/loop.csv" "relaxed=runs/relaxed/loop.csv" ...
    scripts/plot-dynamics.py sizes -o docs/avalanche-sizes.png \\
        "sd 1.2=runs/sd1.2/avalanche-sizes.csv" "sd 2.5=runs/sd2.5/avalanche-sizes.csv"

Each argument is LABEL=FILE (the last "=" splits them). `loops` draws realization 0 of
each loop.csv (realization,branch,step,field,magnetization) as one line; `sizes` draws
the density of each avalanche-sizes.csv (branch,size_min,size_max,count,density) against
the bins' geometric centres on log-log axes, one marker line per branch. Needs
matplotlib (Debian: python3-matplotlib).
"""

import argparse
import csv
import math

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def labelled(argument):
    label, _, path = argument.rpartition("=")
    if not label:
        raise argparse.ArgumentTypeError(f"'{argument}' is not LABEL=FILE")
    return label, path


def rows(path):
    with open(path, newline="", encoding="utf-8") as stream:
        return list(csv.DictReader(stream))


def draw_loops(axes, sources):
    for (label, path), style in zip(sources, ("-", "--", ":", "-.") * len(sources)):
        points = [r for r in rows(path) if r["realization"] == "0"]
        axes.plot([float(r["field"]) for r in points],
                  [float(r["magnetization"]) for r in points], style, label=label, linewidth=1.2)
    axes.set_xlabel("applied field H")
    axes.set_ylabel("magnetization M")
    axes.axhline(0, color="grey", linewidth=0.5)
    axes.axvline(0, color="grey", linewidth=0.5)


def draw_sizes(axes, sources):
    for label, path in sources:
        for branch, marker in (("down", "o"), ("up", "s")):
            bins = [r for r in rows(path) if r["branch"] == branch and int(r["count"]) > 0]
            centres = [math.sqrt(int(r["size_min"]) * int(r["size_max"])) for r in bins]
            axes.loglog(centres, [float(r["density"]) for r in bins], marker=marker,
                        markersize=4, linewidth=1, label=f"{label}, {branch}")
    axes.set_xlabel("avalanche size S (spins)")
    axes.set_ylabel("density D(S)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=("loops", "sizes"))
    parser.add_argument("-o", "--output", required=True, help="PNG file to write")
    parser.add_argument("sources", nargs="+", type=labelled, metavar="LABEL=FILE")
    arguments = parser.parse_args()
    figure, axes = plt.subplots(figsize=(6.4, 4.4), dpi=100)
    (draw_loops if arguments.kind == "loops" else draw_sizes)(axes, arguments.sources)
    axes.legend(fontsize="small")
    figure.tight_layout()
    figure.savefig(arguments.output)


if __name__ == "__main__":
    main()

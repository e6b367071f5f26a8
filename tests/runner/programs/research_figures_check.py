#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Checks the research figures of a runner study against an independent reading of its
files: every realization's loop figures from loop.csv (plain double arithmetic, written
apart from figures/loopfigures.cpp), its domains from maps/r-NNNN/spins-*.npy (a flood
fill) when the study ran with --maps all, and the mean loop's figures from mean-loop.csv.

    research_figures_check.py STUDY-OR-SCAN-FOLDER...

Prints one line per folder and exits 1 on the first disagreement."""
import csv
import glob
import json
import math
import os
import sys


def crossing(branch, descending):
    for (h0, m0), (h1, m1) in zip(branch, branch[1:]):
        if (m0 > 0 and m1 <= 0) if descending else (m0 < 0 and m1 >= 0):
            return h1 if m1 == 0 else h0 + (h1 - h0) * m0 / (m0 - m1)
    return None


def remanence(branch, descending):
    for k, (h, m) in enumerate(branch):
        if h == 0:
            return m
        if k > 0:
            h0, m0 = branch[k - 1]
            if (h0 > 0 > h) if descending else (h0 < 0 < h):
                return m0 + (m - m0) * h0 / (h0 - h)
    return None


def area(down, up):
    points = down + up + down[:1]
    return sum((a[0] + b[0]) / 2 * (b[1] - a[1]) for a, b in zip(points, points[1:]))


def loop_figures(down, up):
    f = {"hc_down": crossing(down, True), "hc_up": crossing(up, False),
         "remanence_down": remanence(down, True), "remanence_up": remanence(up, False)}
    both = f["hc_down"] is not None and f["hc_up"] is not None
    f["bias_field"] = (f["hc_down"] + f["hc_up"]) / 2 if both else None
    f["coercive_field"] = (f["hc_up"] - f["hc_down"]) / 2 if both else None
    both = f["remanence_down"] is not None and f["remanence_up"] is not None
    f["remanence_shift"] = (f["remanence_down"] + f["remanence_up"]) / 2 if both else None
    f["loop_area"] = area(down, up) if down and up else None
    return f


def domains(spins, value):
    n = len(spins)
    seen = [[False] * n for _ in range(n)]
    sizes = []
    for i in range(n):
        for j in range(n):
            if spins[i][j] != value or seen[i][j]:
                continue
            seen[i][j] = True
            stack, size = [(i, j)], 0
            while stack:
                a, b = stack.pop()
                size += 1
                for x, y in ((a - 1, b), (a + 1, b), (a, b - 1), (a, b + 1)):
                    if 0 <= x < n and 0 <= y < n and spins[x][y] == value and not seen[x][y]:
                        seen[x][y] = True
                        stack.append((x, y))
            sizes.append(size)
    return len(sizes), (sum(sizes) / len(sizes) if sizes else None), max(sizes, default=0)


def agree(mine, theirs, scale):
    if mine is None or theirs is None:
        return mine is None and theirs is None
    # Both interpolate from the same doubles; the runner at extended precision.
    return abs(mine - theirs) <= 1e-12 * max(1.0, abs(mine), scale)


def check_study(folder):
    summary = json.load(open(os.path.join(folder, "summary.json")))
    loops = {}
    for row in csv.DictReader(open(os.path.join(folder, "loop.csv"))):
        r = int(row["realization"])
        down, up, seed = loops.setdefault(r, ([], [], row["seed"]))
        (down if row["branch"] == "down" else up).append(
            (float(row["field"]), float(row["magnetization"])))
    checked = 0
    for each in summary["per_realization"]:
        r = each["realization"]
        down, up, seed = loops[r]
        if int(seed) != each["seed"]:
            raise SystemExit("%s: realization %d: loop.csv seed %s, summary.json %d"
                             % (folder, r, seed, each["seed"]))
        scale = max(abs(h) for h, _ in down + up)
        for key, value in loop_figures(down, up).items():
            if not agree(value, each["research"][key], scale):
                raise SystemExit("%s: realization %d: %s is %r, an independent interpolation "
                                 "of loop.csv gives %r" % (folder, r, key,
                                                           each["research"][key], value))
            checked += 1
        maps = os.path.join(folder, "maps", "r-%04d" % r)
        if os.path.isdir(maps):
            import numpy
            for name, value in (("hmin", 1), ("hmax", -1)):
                spins = numpy.load(os.path.join(maps, "spins-%s.npy" % name)).tolist()
                count, mean, largest = domains(spins, value)
                research = each["research"]
                if (research["domains_" + name] != count or research["largest_domain_" + name]
                        != largest or not agree(mean, research["mean_domain_size_" + name], 1)):
                    raise SystemExit("%s: realization %d: domains at %s differ from a flood fill"
                                     % (folder, r, name))
                checked += 3
    mean = {"down": [], "up": []}
    for row in csv.DictReader(open(os.path.join(folder, "mean-loop.csv"))):
        mean[row["branch"]].append((float(row["field"]), float(row["mean_magnetization"])))
    for key, value in loop_figures(mean["down"], mean["up"]).items():
        # The mean loop's magnetizations in mean-loop.csv are rounded to double, as the
        # runner's are before it forms the figures.
        if not agree(value, summary["mean_loop"][key], 1):
            raise SystemExit("%s: mean loop: %s is %r, mean-loop.csv gives %r"
                             % (folder, key, summary["mean_loop"][key], value))
    return len(summary["per_realization"]), checked


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    for top in sys.argv[1:]:
        folders = sorted(glob.glob(os.path.join(top, "point-*"))) or [top]
        realizations = checked = 0
        for folder in folders:
            r, c = check_study(folder)
            realizations += r
            checked += c
        print("%s: %d realizations, %d figures agree" % (top, realizations, checked))


main()

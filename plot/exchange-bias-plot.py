#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Draws the files of exchange-bias-run: mean loops, avalanches, scans and maps.

Commands:
  loops DIR... -o FILE [--no-first] [--title TEXT]
      The mean loop of each study folder (or mean-loop.csv) with a band of one
      standard error, and its realization 0 from loop.csv (--no-first leaves it
      out). LABEL=DIR names a study in the legend; the default is its folder.
  scan DIR --figure NAME [--figure NAME...] [--against PARAMETER] -o FILE
      A figure of DIR/scan.csv (exchange_bias_shift, bias_field, hc_down,
      mean_loop_hc_down, ...) against the scanned parameter, with error bars of
      one standard error and, beside each point, the number of realizations that
      define it. --against chooses the parameter (default: the first that changes
      between the points); every other one that changes gives a line of its own.
      A study of the adiabatic dynamics, whose realizations have fields of their
      own and so no mean loop, shows realization 0.
  avalanches DIR... -o FILE [--title TEXT] [--durations [--fit TMIN:TMAX]]
      The avalanche-size density of each adiabatic study folder (or its
      avalanche-sizes.csv) on log-log axes, at the geometric centres of the
      logarithmic bins, one line per branch. LABEL=DIR names a study. With
      --durations, every avalanche of DIR/avalanches.csv (a study run with
      --avalanches all) as a point of its size against its duration on log-log
      axes, spanning avalanches marked apart, and the mean size of the avalanches
      that do not span in bins of half an octave of duration (both branches; drawn
      at the geometric mean of each bin's durations). --fit adds the least-squares
      line of log mean size against log duration over the bins whose mean
      durations lie from TMIN to TMAX (at least 3), and prints its slope with one
      standard error.
  spanning DIR -o FILE [--title TEXT] [--against PARAMETER]
      The spanning avalanches per loop (both branches) of each point of a scan of
      the adiabatic dynamics run with --avalanches all (DIR/scan.csv and each
      point's avalanches.csv), mean ± one standard error over the realizations,
      against the scanned parameter (--against as for scan); every other
      parameter that changes gives a line of its own.
  forc DIR -o FILE [--title TEXT]
      First-order reversal curves and their FORC distribution: the curves M(H)
      of DIR/forc-mean.csv (or realization 0 of DIR/forc.csv), one per reversal
      field H_r and coloured by it, and DIR/forc-distribution.csv as filled
      contours in H_c = (H - H_r)/2 and H_u = (H + H_r)/2 on a colour scale
      centred on zero, with the contour rho = 0 drawn.
  map FILE.npy -o FILE [--title TEXT]
      A map of a study's maps/*.npy with its colour scale, i to the right and j
      downward as in the window: spins in the window's colours, random fields and
      exchange constants on a colour scale.

The extension of -o chooses the format: .png, .pdf or .svg. Needs matplotlib
(Debian: python3-matplotlib), and for maps NumPy (python3-numpy). Exit status: 0
done, 2 a file or option it cannot use (unreadable, cut short or implausible: one
line on stderr naming the file and the line or field, before anything is drawn), 1 a
picture that cannot be written or anything else. A picture is written under a temporary
name and renamed once whole.
"""

import argparse
import csv
import errno
import io
import math
import os
import re
import sys
import warnings

VERSION = "@PROJECT_VERSION@"
PROGRAM = "exchange-bias-plot"
FORMATS = {".png": "png", ".pdf": "pdf", ".svg": "svg"}
PARAMETERS = ("size", "enhancement", "dilution", "sd", "h0", "hmin", "steps")
# The parameters' names on an axis.
PARAMETER_LABELS = {
    "size": "lattice edge N",
    "enhancement": "enhancement constant K",
    "dilution": "dilution level",
    "sd": "standard deviation of the random fields SD",
    "h0": "initial field H0",
    "hmin": "minimum field Hmin",
    "steps": "number of steps",
}


class PlotError(Exception):
    """A file or option the command cannot use, told in one line (status 2)."""


class OutputError(Exception):
    """A picture that cannot be written, told in one line (status 1)."""


# A number as the runner writes it: the shortest decimal text of a finite double.
NUMBER = re.compile(r"-?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?")


def number(text, where, low=-math.inf, high=math.inf):
    """A finite number from low to high, or a PlotError naming where it stands."""
    if text is None or not NUMBER.fullmatch(text):
        raise PlotError(f"{where}: '{text}' is not a number")
    value = float(text)
    if not math.isfinite(value) or not low <= value <= high:
        raise PlotError(f"{where}: {text} is out of range (from {low:g} to {high:g})")
    return value


def whole(text, where, low=0):
    """A whole number of at least `low`."""
    if text is None or not re.fullmatch(r"-?\d+", text) or int(text) < low:
        raise PlotError(f"{where}: '{text}' is not a whole number of at least {low}")
    return int(text)


def read_csv(path, columns, allow_empty=False):
    """The rows of a CSV file of the runner as dicts, checked to be whole before any is
    used: UTF-8 text with a line end after the last line, a header naming the columns,
    and every row with as many fields as the header. Each row carries its line number
    under the key None."""
    try:
        with open(path, "rb") as stream:
            data = stream.read()
    except OSError as error:
        raise PlotError(f"{path}: {error.strerror}") from None
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        line = data.count(b"\n", 0, error.start) + 1
        raise PlotError(f"{path}:{line}: not text (a byte that is not UTF-8)") from None
    if "\0" in text:
        raise PlotError(f"{path}:{text.count(chr(10), 0, text.index(chr(0))) + 1}: "
                        "not text (a zero byte)")
    if text and not text.endswith("\n"):
        raise PlotError(f"{path}:{text.count(chr(10)) + 1}: the last line is cut short "
                        "(no line end): the file is incomplete")
    reader = csv.reader(io.StringIO(text, newline=""))
    try:
        header = next(reader, None)
        missing = [c for c in columns if c not in (header or [])]
        if missing:
            raise PlotError(f"{path}: no column {', '.join(missing)}")
        rows = []
        for fields in reader:
            if len(fields) != len(header):
                raise PlotError(f"{path}:{reader.line_num}: {len(fields)} fields where the "
                                f"header has {len(header)}: the file is cut short or damaged")
            row = dict(zip(header, fields))
            row[None] = reader.line_num
            rows.append(row)
    except csv.Error as error:
        raise PlotError(f"{path}:{reader.line_num}: not a CSV file of the runner ({error})") \
            from None
    if not rows and not allow_empty:
        raise PlotError(f"{path}: no rows")
    return rows


def branches_of(path, rows, steps_from_zero=True):
    """The rows of each branch in file order: a branch is a run of rows with the same
    branch name, whose steps count 0, 1, 2, ..."""
    branches, names = [], []
    for row in rows:
        if not names or row["branch"] != names[-1]:
            if row["branch"] in names:
                raise PlotError(f"{path}:{row[None]}: branch '{row['branch']}' again after "
                                "another one")
            names.append(row["branch"])
            branches.append([])
        step = whole(row["step"], f"{path}:{row[None]}")
        if steps_from_zero and step != len(branches[-1]):
            raise PlotError(f"{path}:{row[None]}: step {step} where step "
                            f"{len(branches[-1])} belongs: a row is missing")
        branches[-1].append(row)
    return branches


def check_loop(path, branches, same_length):
    """A loop has a descending and an ascending branch (of equal length when its points
    lie on one field grid)."""
    if len(branches) != 2:
        raise PlotError(f"{path}: {len(branches)} branches where a loop has 2 (down and up): "
                        "the file is cut short or damaged")
    if same_length and len(branches[0]) != len(branches[1]):
        raise PlotError(f"{path}: the branches have {len(branches[0])} and "
                        f"{len(branches[1])} points where a loop has as many on each: "
                        "the file is cut short or damaged")


def read_mean_loop(path):
    """The branches of a mean-loop.csv in file order: [(fields, means, errors)]."""
    rows = read_csv(path, ("branch", "step", "field", "mean_magnetization", "standard_error"),
                    allow_empty=True)
    branches = []
    for rows_of_branch in branches_of(path, rows):
        values = ([], [], [])
        for row in rows_of_branch:
            where = f"{path}:{row[None]}"
            values[0].append(number(row["field"], where))
            values[1].append(number(row["mean_magnetization"], where, -1, 1))
            values[2].append(number(row["standard_error"], where, 0)
                             if row["standard_error"] else 0.0)
        branches.append(values)
    if branches:
        check_loop(path, branches, same_length=True)
    return branches


def read_first_realization(path):
    """Realization 0's branches of a loop.csv: [(fields, magnetizations)]; none when the
    file is missing (a mean-loop.csv of its own)."""
    if not os.path.exists(path):
        return []
    rows = read_csv(path, ("realization", "branch", "step", "field", "magnetization"),
                    allow_empty=True)
    first = [row for row in rows if row["realization"] == "0"]
    branches = []
    for rows_of_branch in branches_of(path, first):
        branches.append(([number(r["field"], f"{path}:{r[None]}") for r in rows_of_branch],
                         [number(r["magnetization"], f"{path}:{r[None]}", -1, 1)
                          for r in rows_of_branch]))
    if rows and not first:
        raise PlotError(f"{path}: no rows of realization 0")
    if branches:
        # The adiabatic dynamics move each branch to its own fields.
        check_loop(path, branches, same_length=False)
    return branches


def study_argument(argument, file_name="mean-loop.csv"):
    """DIR, its file `file_name`, or LABEL=either (the last "=" splits them): the label,
    the file and the study's folder."""
    if os.path.exists(argument):
        label, path = None, argument
    else:
        label, separator, path = argument.rpartition("=")
        if not separator or not label:
            raise PlotError(f"'{argument}' is no study folder or {file_name}")
    if os.path.isdir(path):
        folder, file = path, os.path.join(path, file_name)
    else:
        folder, file = os.path.dirname(path) or ".", path
    if label is None:
        label = os.path.basename(os.path.normpath(folder if os.path.isdir(path) else path))
    return label, file, folder


def pyplot():
    try:
        import matplotlib
    except ImportError:
        raise PlotError("needs matplotlib, which this Python lacks "
                        "(Debian: apt install python3-matplotlib)") from None
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    return plt


def output_format(path):
    extension = os.path.splitext(path)[1].lower()
    if extension not in FORMATS:
        raise PlotError(f"-o {path}: give a file ending in .png, .pdf or .svg")
    return FORMATS[extension]


def save(figure, path):
    """Writes the picture under a temporary name beside `path` and renames it once whole,
    whatever the format: a full disk or a stop leaves the previous file or none."""
    figure.tight_layout()
    folder, name = os.path.split(os.path.abspath(path))
    temporary = os.path.join(folder, f".{name}.part-{os.getpid()}")
    try:
        with open(temporary, "wb") as stream:
            figure.savefig(stream, format=output_format(path), dpi=100)
            stream.flush()
            os.fsync(stream.fileno())
        os.replace(temporary, path)
    except OSError as error:
        if os.path.exists(temporary):
            os.remove(temporary)
        if error.errno in (errno.ENOENT, errno.ENOTDIR, errno.EISDIR):
            raise PlotError(f"-o {path}: {error.strerror}") from None
        raise OutputError(f"{path}: cannot write the picture: {error.strerror}") from None


def plot_loops(args):
    output_format(args.output)
    studies = []
    for argument in args.studies:
        label, mean_loop, folder = study_argument(argument)
        branches = read_mean_loop(mean_loop)
        first = read_first_realization(os.path.join(folder, "loop.csv"))
        if not branches and not first:
            raise PlotError(f"{mean_loop}: no rows, and no loop.csv beside it")
        studies.append((label, branches, first))
    plt = pyplot()
    figure, axes = plt.subplots(figsize=(6.4, 4.8))
    for index, (label, branches, first) in enumerate(studies):
        # Colours and line styles both differ, so loops that coincide stay visible.
        colour, style = f"C{index % 10}", ("-", "--", ":", "-.")[index % 4]
        for number_, (fields, means, errors) in enumerate(branches):
            axes.plot(fields, means, color=colour, linewidth=1.3, linestyle=style,
                      label=(label if args.no_first else f"{label}: mean")
                      if number_ == 0 else None)
            axes.fill_between(fields, [m - e for m, e in zip(means, errors)],
                              [m + e for m, e in zip(means, errors)],
                              color=colour, alpha=0.25, linewidth=0)
        if not branches:
            # No mean loop (the adiabatic dynamics): realization 0 alone, drawn solid.
            for number_, (fields, magnetizations) in enumerate(first):
                axes.plot(fields, magnetizations, color=colour, linewidth=1.3, linestyle=style,
                          label=f"{label}: realization 0" if number_ == 0 else None)
        elif not args.no_first:
            for number_, (fields, magnetizations) in enumerate(first):
                axes.plot(fields, magnetizations, color=colour, linewidth=0.7, linestyle="--",
                          alpha=0.8, label=f"{label}: realization 0" if number_ == 0 else None)
    axes.axhline(0, color="grey", linewidth=0.6)
    axes.axvline(0, color="grey", linewidth=0.6)
    axes.set_xlabel("applied field H (units of J)")
    axes.set_ylabel("magnetization M per spin")
    axes.set_title(args.title or "Hysteresis loops: mean ± one standard error")
    axes.legend(fontsize="small")
    save(figure, args.output)


def read_durations(path):
    """Per branch the (duration, size, spans) of every avalanche of avalanches.csv."""
    rows = read_csv(path, ("branch", "size", "duration", "spans"))
    branches = {}
    for row in rows:
        where = f"{path}:{row[None]}"
        size, duration = whole(row["size"], where, 1), whole(row["duration"], where, 1)
        if row["spans"] not in ("0", "1"):
            raise PlotError(f"{where}: spans '{row['spans']}' is neither 0 nor 1")
        branches.setdefault(row["branch"], []).append((duration, size, row["spans"] == "1"))
    return branches


def mean_size_by_duration(points):
    """The avalanches that do not span, in bins of half an octave of duration (bin k holds
    2^(k/2) <= T < 2^((k+1)/2)): per bin the geometric mean of the durations, the mean
    size and the count, in duration order."""
    bins = {}
    for duration, size, spans in points:
        if not spans:
            one = bins.setdefault(math.floor(2 * math.log2(duration)), [0.0, 0, 0])
            one[0] += math.log(duration)
            one[1] += size
            one[2] += 1
    return [(math.exp(logs / count), sizes / count, count)
            for _, (logs, sizes, count) in sorted(bins.items())]


def fit_range(text):
    """TMIN:TMAX, two durations with TMIN < TMAX."""
    low, separator, high = text.partition(":")
    if not separator:
        raise PlotError(f"--fit {text}: give TMIN:TMAX, e.g. 4:300")
    low, high = number(low, "--fit TMIN", 1), number(high, "--fit TMAX", 1)
    if high <= low:
        raise PlotError(f"--fit {text}: TMAX must exceed TMIN")
    return low, high


def power_law_fit(means, low, high, where):
    """The least-squares line log S = a + b log T through the bins whose mean duration lies
    from low to high: (a, b, the standard error of b, the bins used)."""
    # The geometric means are rounded: a bin of durations of 16 alone may have 15.999...
    slack = 1e-9
    chosen = [(math.log(t), math.log(s)) for t, s, _ in means
              if low * (1 - slack) <= t <= high * (1 + slack)]
    if len(chosen) < 3:
        raise PlotError(f"{where}: {len(chosen)} bins of durations from {low:g} to {high:g}; "
                        "a fit needs at least 3")
    n = len(chosen)
    mean_x = sum(x for x, _ in chosen) / n
    mean_y = sum(y for _, y in chosen) / n
    sxx = sum((x - mean_x) ** 2 for x, _ in chosen)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in chosen) / sxx
    intercept = mean_y - slope * mean_x
    residuals = sum((y - intercept - slope * x) ** 2 for x, y in chosen)
    return intercept, slope, math.sqrt(residuals / (n - 2) / sxx), n


def plot_durations(args):
    output_format(args.output)
    fit = fit_range(args.fit) if args.fit else None
    studies = []
    for argument in args.studies:
        label, path, _ = study_argument(argument, "avalanches.csv")
        branches = read_durations(path)
        means = mean_size_by_duration(p for points in branches.values() for p in points)
        line = power_law_fit(means, *fit, path) if fit else None
        studies.append((label, branches, means, line))
    plt = pyplot()
    figure, axes = plt.subplots(figsize=(6.4, 4.8))
    for index, (label, branches, means, line) in enumerate(studies):
        colour = f"C{index % 10}"
        for branch, points in branches.items():
            marker = "o" if branch == "down" else "s"
            for spanning in (False, True):
                chosen = [(t, s) for t, s, spans in points if spans == spanning]
                if not chosen:
                    continue
                durations, sizes = zip(*chosen)
                axes.loglog(durations, sizes, linestyle="none", marker=marker, markersize=3,
                            color="black" if spanning else colour, alpha=0.3,
                            label=f"{label}, {branch}" + (", spanning" if spanning else ""))
        if means:
            durations, sizes, _ = zip(*means)
            axes.loglog(durations, sizes, color="black", linewidth=1.2, marker="D",
                        markersize=4, markerfacecolor=colour,
                        label=f"{label}: mean size, not spanning")
        if line:
            intercept, slope, error, count = line
            low, high = fit
            axes.loglog([low, high], [math.exp(intercept) * t ** slope for t in (low, high)],
                        color="red", linewidth=1.5, linestyle="--",
                        label=f"{label}: slope {slope:.3f} ± {error:.3f} (T {low:g} to {high:g})")
            print(f"{label}: slope {slope:.3f} ± {error:.3f} of log mean size against log "
                  f"duration over T {low:g} to {high:g} ({count} bins)")
    axes.set_xlabel("avalanche duration T (generations)")
    axes.set_ylabel("avalanche size S (spins reversed)")
    axes.set_title(args.title or "Avalanche sizes against durations")
    axes.grid(alpha=0.3, which="both")
    axes.legend(fontsize="small")
    save(figure, args.output)


def plot_avalanches(args):
    if args.fit and not args.durations:
        raise PlotError("--fit needs --durations")
    if args.durations:
        plot_durations(args)
        return
    output_format(args.output)
    studies = []
    for argument in args.studies:
        label, path, _ = study_argument(argument, "avalanche-sizes.csv")
        rows = read_csv(path, ("branch", "size_min", "size_max", "count", "density"))
        branches = {}
        for row in rows:
            where = f"{path}:{row[None]}"
            low, high = number(row["size_min"], where, 1), number(row["size_max"], where, 1)
            if high < low:
                raise PlotError(f"{where}: size_max {row['size_max']} below size_min")
            density = number(row["density"], where, 0)
            if whole(row["count"], where) > 0:
                branches.setdefault(row["branch"], []).append((math.sqrt(low * high), density))
        if not branches:
            raise PlotError(f"{path}: no avalanche in any bin")
        studies.append((label, branches))
    plt = pyplot()
    figure, axes = plt.subplots(figsize=(6.4, 4.8))
    for index, (label, branches) in enumerate(studies):
        colour = f"C{index % 10}"
        for branch, points in branches.items():
            sizes, densities = zip(*points)
            axes.loglog(sizes, densities, color=colour, linewidth=1,
                        marker="o" if branch == "down" else "s", markersize=4,
                        linestyle="-" if branch == "down" else "--", label=f"{label}, {branch}")
    axes.set_xlabel("avalanche size S (spins reversed)")
    axes.set_ylabel("density D(S) = count / (avalanches x bin width)")
    axes.set_title(args.title or "Avalanche-size distributions")
    axes.grid(alpha=0.3, which="both")
    axes.legend(fontsize="small")
    save(figure, args.output)


def read_scan(folder, against):
    """The rows of a scan's scan.csv (DIR or the file itself), checked: its path, the rows,
    the parameter of the horizontal axis (`against` or the first that changes) and the
    other parameters that change."""
    path = os.path.join(folder, "scan.csv") if os.path.isdir(folder) else folder
    rows = read_csv(path, ("point",) + PARAMETERS)
    for row in rows:
        for parameter in PARAMETERS:
            if row[parameter]:
                number(row[parameter], f"{path}:{row[None]}: {parameter}")
    # An empty value is one the commands never read (the enhancement at dilution 0).
    varying = [p for p in PARAMETERS if len({row[p] for row in rows if row[p]}) > 1]
    against = against or (varying[0] if varying else None)
    if against is None:
        raise PlotError(f"{path}: no parameter changes between the points; give --against")
    if against not in PARAMETERS:
        raise PlotError(f"--against {against}: not one of {', '.join(PARAMETERS)}")
    return path, rows, against, [p for p in varying if p != against]


def plot_scan(args):
    output_format(args.output)
    path, rows, against, others = read_scan(args.folder, args.against)
    columns = [c for c in rows[0] if c is not None]
    # Every series is read and checked before anything is drawn.
    lines = []
    for name in args.figure:
        mean_column = name + "_mean" if name + "_mean" in columns else name
        if mean_column not in columns:
            figures = sorted({c[:-5] for c in columns if c.endswith("_mean")} |
                             {c for c in columns if c.startswith("mean_loop_")})
            raise PlotError(f"{path}: no figure '{name}'; there are {', '.join(figures)}")
        error_column = name + "_standard_error" if mean_column != name else None
        count_column = name + "_count" if mean_column != name else None
        groups = {}
        for row in rows:
            if row[against]:
                groups.setdefault(tuple(row[p] for p in others), []).append(row)
        for key, group in groups.items():
            points = []
            for row in group:
                where = f"{path}:{row[None]}"
                if not row[mean_column]:
                    continue  # no realization defined it
                points.append((number(row[against], f"{where}: {against}"),
                               number(row[mean_column], f"{where}: {mean_column}"),
                               number(row[error_column], f"{where}: {error_column}", 0)
                               if error_column and row[error_column] else 0.0,
                               str(whole(row[count_column], f"{where}: {count_column}"))
                               if count_column else None))
            points.sort()
            lines.append((name + "".join(f", {p} {v}" for p, v in zip(others, key)), points,
                          count_column is not None))
    plt = pyplot()
    figure, axes = plt.subplots(figsize=(6.4, 4.8))
    for series, (label, points, counted) in enumerate(lines, start=1):
        colour = f"C{(series - 1) % 10}"
        if not points:
            axes.plot([], [], color=colour, label=label + " (never defined)")
            continue
        xs, ys, errors, counts = zip(*points)
        axes.errorbar(xs, ys, yerr=errors, color=colour, marker="o", markersize=3.5,
                      capsize=3, linewidth=1.1, label=label)
        if counted:
            # Above the points of one line, below those of the next.
            for x, y, count in zip(xs, ys, counts):
                axes.annotate(count, (x, y), textcoords="offset points",
                              xytext=(4, 4 if series % 2 else -11), fontsize=7, color=colour)
    axes.set_xlabel(PARAMETER_LABELS[against])
    means = any(n + "_mean" in columns for n in args.figure)
    axes.set_ylabel((args.figure[0] if len(args.figure) == 1 else "figure") +
                    (" (mean ± standard error)" if means else ""))
    if means:
        figure.text(0.01, 0.01, "beside each point: the realizations that define the figure",
                    fontsize=7, color="grey")
    axes.set_title(args.title or f"{os.path.basename(os.path.normpath(args.folder))}: "
                   f"{', '.join(args.figure)} against {against}")
    axes.grid(alpha=0.3)
    axes.legend(fontsize="small")
    save(figure, args.output)


def spanning_per_loop(path, realizations, loops):
    """The spanning avalanches per loop of each realization of avalanches.csv: their mean
    and standard error over the realizations (a realization without any counts 0)."""
    counts = [0] * realizations
    for row in read_csv(path, ("realization", "spans"), allow_empty=True):
        where = f"{path}:{row[None]}"
        realization = whole(row["realization"], f"{where}: realization")
        if realization >= realizations:
            raise PlotError(f"{where}: realization {realization} of a study of {realizations}")
        if row["spans"] not in ("0", "1"):
            raise PlotError(f"{where}: spans '{row['spans']}' is neither 0 nor 1")
        counts[realization] += row["spans"] == "1"
    per_loop = [count / loops for count in counts]
    mean = sum(per_loop) / realizations
    if realizations < 2:
        return mean, 0.0
    variance = sum((x - mean) ** 2 for x in per_loop) / (realizations - 1)
    return mean, math.sqrt(variance / realizations)


def plot_spanning(args):
    output_format(args.output)
    path, rows, against, others = read_scan(args.folder, args.against)
    folder = os.path.dirname(path) or "."
    lines = {}
    for row in rows:
        where = f"{path}:{row[None]}"
        if "realizations" not in row or "loops" not in row:
            raise PlotError(f"{path}: no column realizations or loops")
        realizations = whole(row["realizations"], f"{where}: realizations", 1)
        loops = whole(row["loops"], f"{where}: loops", 1)
        if not re.fullmatch(r"point-\d+", row["point"]):
            raise PlotError(f"{where}: '{row['point']}' is not a point's folder")
        mean, error = spanning_per_loop(os.path.join(folder, row["point"], "avalanches.csv"),
                                        realizations, loops)
        key = ", ".join(f"{p} {row[p]}" for p in others)
        lines.setdefault(key, []).append((number(row[against], where), mean, error))
    plt = pyplot()
    figure, axes = plt.subplots(figsize=(6.4, 4.8))
    for index, (label, points) in enumerate(lines.items()):
        xs, means, errors = zip(*sorted(points))
        axes.errorbar(xs, means, yerr=errors, color=f"C{index % 10}", marker="o", markersize=3.5,
                      capsize=3, linewidth=1.1, label=label or None)
    axes.set_xlabel(PARAMETER_LABELS[against])
    axes.set_ylabel("spanning avalanches per loop (mean ± standard error)")
    axes.set_title(args.title or "Spanning avalanches per loop")
    axes.grid(alpha=0.3)
    if any(lines):
        axes.legend(fontsize="small")
    save(figure, args.output)


def read_forc_curves(folder):
    """The curves as {H_r: ([H], [M])}: the mean curves, or else realization 0's."""
    mean = os.path.join(folder, "forc-mean.csv")
    if os.path.exists(mean):
        path, rows = mean, read_csv(mean, ("hr", "h", "magnetization"))
    else:
        path = os.path.join(folder, "forc.csv")
        rows = read_csv(path, ("realization", "hr", "h", "magnetization"))
    curves = {}
    for row in rows:
        if row.get("realization", "0") != "0":
            continue
        where = f"{path}:{row[None]}"
        fields, magnetizations = curves.setdefault(number(row["hr"], where), ([], []))
        fields.append(number(row["h"], where))
        magnetizations.append(number(row["magnetization"], where))
    if not curves:
        raise PlotError(f"{path}: no curve of realization 0")
    return curves


def read_forc_distribution(folder, numpy):
    """rho of forc-distribution.csv on its (H_r, H) grid, NaN where it has no row, with
    H_c and H_u of every grid point."""
    path = os.path.join(folder, "forc-distribution.csv")
    points = []
    for row in read_csv(path, ("hr", "h", "rho")):
        where = f"{path}:{row[None]}"
        points.append((number(row["hr"], where), number(row["h"], where),
                       number(row["rho"], where)))
    reversal_fields = sorted({hr for hr, _, _ in points})
    fields = sorted({h for _, h, _ in points})
    if len(reversal_fields) < 2 or len(fields) < 2:
        raise PlotError(f"{path}: a contour map needs two reversal fields and two fields")
    rows = {hr: k for k, hr in enumerate(reversal_fields)}
    columns = {h: l for l, h in enumerate(fields)}
    rho = numpy.full((len(reversal_fields), len(fields)), numpy.nan)
    for hr, h, value in points:
        rho[rows[hr], columns[h]] = value
    hr, h = numpy.meshgrid(reversal_fields, fields, indexing="ij")
    return (h - hr) / 2, (h + hr) / 2, rho


def plot_forc(args):
    output_format(args.output)
    if not os.path.isdir(args.folder):
        raise PlotError(f"{args.folder}: no study folder")
    try:
        import numpy
    except ImportError:
        raise PlotError("FORC maps need NumPy, which this Python lacks "
                        "(Debian: apt install python3-numpy)") from None
    curves = read_forc_curves(args.folder)
    hc, hu, rho = read_forc_distribution(args.folder, numpy)
    plt = pyplot()
    from matplotlib.cm import ScalarMappable
    from matplotlib.colors import Normalize
    from matplotlib.lines import Line2D
    from matplotlib.ticker import MaxNLocator

    figure, (left, right) = plt.subplots(1, 2, figsize=(12, 4.8))
    reversal_fields = sorted(curves)
    colours = ScalarMappable(Normalize(reversal_fields[0], reversal_fields[-1]), "viridis")
    for hr in reversal_fields:
        left.plot(*curves[hr], color=colours.to_rgba(hr), linewidth=0.9)
    figure.colorbar(colours, ax=left).set_label("reversal field $H_r$ (J)")
    left.set_xlabel("applied field $H$ (J)")
    left.set_ylabel("magnetization $M$ per spin")
    left.set_title(f"{len(reversal_fields)} first-order reversal curves")
    left.grid(alpha=0.3)

    # Filled contours on a diverging scale: the middle band, white, holds rho = 0.
    low, high = float(numpy.nanmin(rho)), float(numpy.nanmax(rho))
    limit = max(-low, high) or 1.0
    masked = numpy.ma.masked_invalid(rho)
    filled = right.contourf(hc, hu, masked, levels=numpy.linspace(-limit, limit, 24),
                            cmap="RdBu_r")
    figure.colorbar(filled, ax=right, ticks=MaxNLocator(9, symmetric=True)).set_label(
        r"$\rho(H_r, H)$ (1/J$^2$)")
    if low < 0 < high:
        right.contour(hc, hu, masked, levels=[0], colors="black", linewidths=0.8)
        right.legend(handles=[Line2D([], [], color="black", linewidth=0.8, label=r"$\rho = 0$")],
                     fontsize="small", loc="upper right")
    right.axhline(0, color="grey", linewidth=0.6, linestyle="--")
    defined = ~masked.mask
    right.set_xlim(hc[defined].min(), hc[defined].max())
    right.set_ylim(hu[defined].min(), hu[defined].max())
    right.set_xlabel("$H_c$ (J)")
    right.set_ylabel("$H_u$ (J)")
    right.set_title("FORC distribution")
    figure.suptitle(args.title or f"{os.path.basename(os.path.normpath(args.folder))}: "
                    "first-order reversal curves")
    save(figure, args.output)


def read_map(numpy, path):
    """A square map of real numbers from a .npy file, its header checked against the
    file's length before anything is allocated."""
    from numpy.lib import format as npy

    try:
        stream = open(path, "rb")
    except OSError as error:
        raise PlotError(f"{path}: {error.strerror}") from None
    with stream:
        try:
            version = npy.read_magic(stream)
            if version not in ((1, 0), (2, 0)):
                raise ValueError(f"format {version[0]}.{version[1]}")
            read_header = npy.read_array_header_1_0 if version == (1, 0) \
                else npy.read_array_header_2_0
            shape, fortran_order, dtype = read_header(stream)
        except (ValueError, OSError, SyntaxError, TypeError) as error:
            raise PlotError(f"{path}: not a NumPy file ({error})") from None
        if dtype.hasobject or dtype.fields is not None or dtype.kind not in "biuf":
            raise PlotError(f"{path}: holds {dtype} values, not real numbers")
        if len(shape) != 2 or shape[0] != shape[1]:
            raise PlotError(f"{path}: not a square map but shape {shape}")
        if shape[0] == 0:
            raise PlotError(f"{path}: an empty map (0 x 0)")
        expected = shape[0] * shape[1] * dtype.itemsize
        held = os.fstat(stream.fileno()).st_size - stream.tell()
        if held != expected:
            raise PlotError(f"{path}: the header promises {shape[0]} x {shape[1]} values of "
                            f"{dtype.itemsize} bytes ({expected} bytes), the file holds {held}")
        values = numpy.fromfile(stream, dtype=dtype, count=shape[0] * shape[1])
    values = values.reshape(shape, order="F" if fortran_order else "C")
    if dtype.kind == "f" and not numpy.isfinite(values).any():
        raise PlotError(f"{path}: holds no finite value")
    return values


def plot_map(args):
    output_format(args.output)
    try:
        import numpy
    except ImportError:
        raise PlotError("maps need NumPy, which this Python lacks "
                        "(Debian: apt install python3-numpy)") from None
    values = read_map(numpy, args.file)
    plt = pyplot()
    from matplotlib.colors import ListedColormap

    name = os.path.splitext(os.path.basename(args.file))[0]
    figure, axes = plt.subplots(figsize=(6.4, 5.4))
    # As the window's panels and the maps' pictures: i to the right, j downward.
    shown = values.T
    n = values.shape[0]
    extent = (0.5, n + 0.5, n + 0.5, 0.5)  # sites 1..N
    if values.dtype == numpy.int8:
        # Spins in the panels' colours: -1 yellow, +1 black, 0 (no spin) white.
        image = axes.imshow(shown, cmap=ListedColormap(["#ffff00", "#ffffff", "#000000"]),
                            vmin=-1.5, vmax=1.5, interpolation="nearest", extent=extent)
        bar = figure.colorbar(image, ax=axes, ticks=[-1, 0, 1])
        bar.set_label("spin")
        up = int((values == 1).sum())
        subtitle = f"{up / values.size:.4g} of the spins +1"
    else:
        finite = values[numpy.isfinite(values)]
        low, high = (float(finite.min()), float(finite.max())) if finite.size else (0, 1)
        if low < 0 < high:
            limit = max(-low, high)
            image = axes.imshow(shown, cmap="RdBu_r", vmin=-limit, vmax=limit,
                                interpolation="nearest", extent=extent)
        else:
            image = axes.imshow(shown, cmap="viridis", interpolation="nearest", extent=extent)
        bar = figure.colorbar(image, ax=axes)
        bar.set_label(name.replace("-", " "))
        subtitle = f"mean {float(finite.mean()):.4g}, from {low:.4g} to {high:.4g}"
    axes.set_xlabel("i (row of the .npy)")
    axes.set_ylabel("j (column of the .npy)")
    axes.set_title(args.title or f"{name}, N = {values.shape[0]}: {subtitle}")
    save(figure, args.output)


class HelpFormatter(argparse.RawDescriptionHelpFormatter):
    """argparse's help with "Usage:" as help2man, and so the man page, expects it."""

    def add_usage(self, usage, actions, groups, prefix=None):
        super().add_usage(usage, actions, groups, "Usage: " if prefix is None else prefix)


class Parser(argparse.ArgumentParser):
    """A usage error shows argparse's own "usage:" line, once."""

    def format_usage(self):
        formatter = self._get_formatter()
        formatter.add_usage(self.usage, self._actions, self._mutually_exclusive_groups, "usage: ")
        return formatter.format_help()


def parser():
    main = Parser(
        prog=PROGRAM, description=__doc__.split("\n\n")[0],
        epilog=__doc__.split("\n\n", 1)[1], formatter_class=HelpFormatter)
    main.add_argument("--version", action="version", version=f"{PROGRAM} {VERSION}")
    commands = main.add_subparsers(dest="command", metavar="COMMAND")
    commands.required = True

    loops = commands.add_parser("loops", help="mean loops of one or more studies",
                                formatter_class=HelpFormatter)
    loops.add_argument("studies", nargs="+", metavar="DIR",
                       help="a study folder (or its mean-loop.csv), or LABEL=DIR for the legend")
    loops.add_argument("--no-first", action="store_true", help="leave out realization 0")
    loops.set_defaults(run=plot_loops)

    avalanches = commands.add_parser("avalanches",
                                     help="avalanche-size distributions of adiabatic studies",
                                     formatter_class=HelpFormatter)
    avalanches.add_argument("studies", nargs="+", metavar="DIR",
                            help="a study folder (or its avalanche-sizes.csv), or LABEL=DIR")
    avalanches.add_argument("--durations", action="store_true",
                            help="sizes against durations of every avalanche (avalanches.csv)")
    avalanches.add_argument("--fit", metavar="TMIN:TMAX",
                            help="with --durations: fit a power law to the mean sizes of the "
                                 "avalanches lasting from TMIN to TMAX and print its exponent")
    avalanches.set_defaults(run=plot_avalanches)

    scan = commands.add_parser("scan", help="a figure of a scan against its parameter",
                               formatter_class=HelpFormatter)
    scan.add_argument("folder", metavar="DIR", help="a scan folder (or its scan.csv)")
    scan.add_argument("--figure", action="append", required=True, metavar="NAME",
                      help="a figure of scan.csv: exchange_bias_shift, bias_field, "
                           "mean_loop_hc_down, ... (again for more in one plot)")
    scan.add_argument("--against", metavar="PARAMETER",
                      help="the parameter on the horizontal axis (default: the first that "
                           "changes between points; the others make one line each)")
    scan.set_defaults(run=plot_scan)

    spanning = commands.add_parser("spanning",
                                   help="spanning avalanches per loop of an adiabatic scan",
                                   formatter_class=HelpFormatter)
    spanning.add_argument("folder", metavar="DIR",
                          help="a scan folder run with --avalanches all (or its scan.csv)")
    spanning.add_argument("--against", metavar="PARAMETER",
                          help="the parameter on the horizontal axis (default: the first that "
                               "changes between points; the others make one line each)")
    spanning.set_defaults(run=plot_spanning)

    forc = commands.add_parser("forc", help="reversal curves and their FORC distribution",
                               formatter_class=HelpFormatter)
    forc.add_argument("folder", metavar="DIR", help="a study folder with reversal curves")
    forc.set_defaults(run=plot_forc)

    maps = commands.add_parser("map", help="a map of a study's maps/*.npy",
                               formatter_class=HelpFormatter)
    maps.add_argument("file", metavar="FILE.npy")
    maps.set_defaults(run=plot_map)

    for command in (loops, avalanches, scan, spanning, forc, maps):
        command.add_argument("-o", "--output", required=True, metavar="FILE",
                             help="the picture to write: .png, .pdf or .svg")
        command.add_argument("--title", help="the picture's title")
    return main


def main():
    args = parser().parse_args()
    try:
        # Inputs are checked before drawing; what the libraries still remark is no
        # concern of the user's.
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            args.run(args)
    except PlotError as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 2
    except OutputError as error:
        print(f"{PROGRAM}: {error}", file=sys.stderr)
        return 1
    except Exception as error:  # never a traceback
        print(f"{PROGRAM}: {type(error).__name__}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

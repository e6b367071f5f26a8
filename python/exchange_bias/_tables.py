# SPDX-License-Identifier: MIT
"""Tables of a study from what the runner writes: its summary.json texts (per point, and a
scan's own) and its loop files. A study run in memory and a study folder loaded from disk
go through the same functions, so both give the same Dataset."""

from ._arguments import PARAMETERS
from ._modules import need

BRANCHES = ("down", "up")
INTEGER_PARAMETERS = ("size", "steps")


def single_point_scan(summary):
    """A study that is no scan, described as a scan of one point."""
    return {
        "version": summary["version"],
        "seed": summary["seed"],
        "realizations": summary["realizations"],
        "dynamics": summary["dynamics"],
        "independent_points": summary["independent_points"],
        "points": [{"point": 0, "parameters": summary["parameters"], "status": "done",
                    "message": None}],
    }


def figure_keys(summaries):
    """The window's figures, the research figures and the mean loop's figures, in the
    files' order."""
    for summary in summaries:
        if summary is not None:
            return (list(summary["figures"]), list(summary["research_figures"]),
                    list(summary["mean_loop"]))
    return [], [], []


def loop_blocks(summary):
    """Per loop (0, 1, ...): its figures, research figures and mean-loop figures."""
    blocks = [summary] + summary.get("later_loops", [])
    return [(block["figures"], block["research_figures"], block["mean_loop"]) for block in blocks]


def points_frame(scan):
    """One row per point: its parameters' values, status and message."""
    pd = need("pandas")
    rows = []
    for point in scan["points"]:
        row = {"point": point["point"]}
        for key in PARAMETERS:
            row[key] = point["parameters"][key]["value"]
        row.update(status=point["status"], message=point["message"])
        rows.append(row)
    frame = pd.DataFrame(rows).set_index("point")
    for key in PARAMETERS:
        frame[key] = frame[key].astype("int64" if key in INTEGER_PARAMETERS else "float64")
    return frame


def summary_frame(summaries):
    """Mean, standard error and count of every figure, per point and loop."""
    pd = need("pandas")
    rows = []
    for point, summary in enumerate(summaries):
        if summary is None:
            continue
        for loop, (figures, research, _) in enumerate(loop_blocks(summary)):
            for figure, statistics in list(figures.items()) + list(research.items()):
                rows.append({"point": point, "loop": loop, "figure": figure, **statistics})
    frame = pd.DataFrame(rows, columns=["point", "loop", "figure", "mean", "standard_error",
                                        "count"])
    return frame.astype({"mean": "float64", "standard_error": "float64", "count": "int64"}) \
        .set_index(["point", "loop", "figure"])


def dataset(scan, summaries, manifest, is_scan):
    """The study as an xarray Dataset: per-realization figures (loop 0) on (point,
    realization), their means, standard errors and counts and the mean loop's figures on
    (point, loop), the scan's parameters as coordinates along point, the realizations' seeds,
    and the options and command line as attributes."""
    np = need("numpy")
    xr = need("xarray")
    points, realizations = len(scan["points"]), scan["realizations"]
    loops = scan["dynamics"]["loops"]
    window, research, mean_loop = figure_keys(summaries)

    def empty(*shape, dtype="float64"):
        return np.full(shape, np.nan if dtype == "float64" else 0, dtype=dtype)

    per_realization = {key: empty(points, realizations) for key in window + research}
    seeds = empty(points, realizations, dtype="int64")
    statistics = {}
    for key in window + research:
        statistics[key + "_mean"] = empty(points, loops)
        statistics[key + "_standard_error"] = empty(points, loops)
        statistics[key + "_count"] = empty(points, loops, dtype="int64")
    for key in mean_loop:
        statistics["mean_loop_" + key] = empty(points, loops)
    adiabatic = scan["dynamics"]["dynamics"] == "adiabatic"
    avalanches = {"avalanche_count": empty(points, 2, dtype="int64"),
                  "reversal_count": empty(points, 2, dtype="int64"),
                  "mean_avalanche_size": empty(points, 2),
                  "mean_avalanche_size_both_branches": empty(points)}

    def number(value):
        return np.nan if value is None else value

    for p, summary in enumerate(summaries):
        if summary is None:
            continue
        for r, one in enumerate(summary["per_realization"]):
            seeds[p, r] = one["seed"]
            for key in window:
                per_realization[key][p, r] = number(one[key])
            for key in research:
                per_realization[key][p, r] = number(one["research"][key])
        for loop, (figures, research_figures, mean_loop_figures) in enumerate(loop_blocks(summary)):
            for key, value in list(figures.items()) + list(research_figures.items()):
                statistics[key + "_mean"][p, loop] = number(value["mean"])
                statistics[key + "_standard_error"][p, loop] = number(value["standard_error"])
                statistics[key + "_count"][p, loop] = value["count"]
            for key, value in mean_loop_figures.items():
                statistics["mean_loop_" + key][p, loop] = number(value)
        if adiabatic:
            for b, branch in enumerate(("descending", "ascending")):
                block = summary["avalanches"][branch]
                avalanches["avalanche_count"][p, b] = block["avalanches"]
                avalanches["reversal_count"][p, b] = block["reversals"]
                avalanches["mean_avalanche_size"][p, b] = number(block["mean_size"])
            avalanches["mean_avalanche_size_both_branches"][p] = \
                number(summary["avalanches"]["mean_size"])

    variables = {key: (("point", "realization"), values) for key, values in per_realization.items()}
    variables.update({key: (("point", "loop"), values) for key, values in statistics.items()})
    if adiabatic:
        variables.update({key: (("point", "branch")[:values.ndim], values)
                          for key, values in avalanches.items()})
    frame = points_frame(scan)
    coordinates = {"point": np.arange(points), "realization": np.arange(realizations),
                   "loop": np.arange(loops), "seed": (("point", "realization"), seeds),
                   "status": ("point", frame["status"].to_numpy(dtype=str))}
    if adiabatic:
        coordinates["branch"] = list(BRANCHES)
    for key in PARAMETERS:
        coordinates[key] = ("point", frame[key].to_numpy())
    if is_scan:
        coordinates["folder"] = ("point", np.array([p["folder"] for p in scan["points"]], dtype=str))
    return xr.Dataset(variables, coords=coordinates, attrs=attributes(scan, manifest))


def attributes(scan, manifest):
    """The options as given (netCDF takes numbers and texts, so flags are 0 or 1)."""
    from ._arguments import command_line

    texts = dict(manifest)
    attrs = {"program": "exchange-bias-run", "version": scan["version"], "seed": scan["seed"],
             "realizations": scan["realizations"],
             "independent_points": int(bool(scan["independent_points"]))}
    for key in PARAMETERS:
        attrs[key] = texts.get("--" + key, "")
    for key, value in scan["dynamics"].items():
        attrs[key] = value
    attrs["command_line"] = command_line(manifest, scan["seed"], scan["realizations"])
    return attrs


def loops_frame(columns):
    """The loop points as a DataFrame: point, realization, seed, loop, branch (down, up),
    step, field, magnetization."""
    pd = need("pandas")
    frame = pd.DataFrame({key: columns[key] for key in
                          ("point", "realization", "seed", "loop", "branch", "step", "field",
                           "magnetization")})
    frame["branch"] = pd.Categorical.from_codes(frame["branch"].astype("int8"), BRANCHES)
    return frame.astype({"point": "int64", "realization": "int64", "seed": "int64",
                         "loop": "int64", "step": "int64"})

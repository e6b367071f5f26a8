# SPDX-License-Identifier: MIT
"""Study folders of exchange-bias-run, read from their files alone."""

import json
import os
import struct

from ._arguments import PARAMETERS
from ._modules import need
from . import _tables

JOURNAL_MAGIC = b"exchange-bias-run journal 1\n"


def read_json(path):
    try:
        with open(path, encoding="utf-8") as stream:
            return json.load(stream)
    except json.JSONDecodeError as error:
        raise ValueError(f"{path}: not a summary of exchange-bias-run ({error})") from None


def journal_manifest(folder):
    """The options as given, from the study's journal (its archive): (option, text) pairs in
    the runner's order; None without a journal."""
    path = os.path.join(folder, "journal.bin")
    if not os.path.exists(path):
        return None
    with open(path, "rb") as stream:
        head = stream.read(len(JOURNAL_MAGIC) + 8)
        if not head.startswith(JOURNAL_MAGIC) or len(head) < len(JOURNAL_MAGIC) + 8:
            raise ValueError(f"{path}: not a journal of exchange-bias-run")
        (length,) = struct.unpack("<Q", head[len(JOURNAL_MAGIC):])
        description = stream.read(length).decode("utf-8")
    manifest = []
    for line in description.splitlines():
        option, _, text = line.partition(" ")
        if option.startswith("--") and option not in ("--seed", "--realizations"):
            manifest.append((option, text))
    return manifest


def summary_manifest(scan, summaries):
    """The options a folder without its journal still names: every parameter's text (as a
    list in a scan), the dynamics and independent points."""
    manifest = []
    for key in PARAMETERS:
        texts = [point["parameters"][key]["text"] for point in scan["points"]]
        manifest.append(("--" + key, texts[0] if len(set(texts)) == 1 else ",".join(texts)))
    manifest += [("--" + key, str(value)) for key, value in scan["dynamics"].items()]
    manifest.append(("--independent-points", "true" if scan["independent_points"] else ""))
    return manifest


def study_files(folder):
    """The scan (its points, or the one point of a plain study), each point's summary (None
    for a failed point), whether it is a scan, and each point's folder."""
    if not os.path.isdir(folder):
        raise FileNotFoundError(f"{folder}: no such folder")
    top = os.path.join(folder, "summary.json")
    if not os.path.exists(top):
        raise FileNotFoundError(f"{folder}: no summary.json; is it a study folder of "
                                "exchange-bias-run?")
    summary = read_json(top)
    if "points" not in summary:
        return _tables.single_point_scan(summary), [summary], False, [folder]
    folders = [os.path.join(folder, point["folder"]) for point in summary["points"]]
    summaries = [read_json(os.path.join(path, "summary.json")) if point["status"] == "done"
                 else None for point, path in zip(summary["points"], folders)]
    return summary, summaries, True, folders


def load(folder):
    """A study folder or scan of exchange-bias-run (one process, MPI ranks, resumed or
    extended alike) as an xarray Dataset: figures per realization on (point, realization),
    their means, standard errors and counts and the mean loop's figures on (point, loop),
    the scan's parameters as coordinates along point, the seeds, and the options and the
    exact command line as attributes. Numbers are the files' exact doubles."""
    scan, summaries, is_scan, _ = study_files(folder)
    manifest = journal_manifest(folder) or summary_manifest(scan, summaries)
    return _tables.dataset(scan, summaries, manifest, is_scan)


def load_loops(folder):
    """Every loop point of a study folder or scan as a pandas DataFrame: point, realization,
    seed, loop, branch (down, up), step, field, magnetization (the files' exact doubles)."""
    pd = need("pandas")
    scan, summaries, _, folders = study_files(folder)
    frames = []
    for point, (summary, path) in enumerate(zip(summaries, folders)):
        if summary is None:
            continue
        several = os.path.join(path, "loops.csv")
        frame = pd.read_csv(several if os.path.exists(several) else os.path.join(path, "loop.csv"),
                            float_precision="round_trip")
        if "loop" not in frame:
            frame.insert(2, "loop", 0)
        frame.insert(0, "point", point)
        frame["branch"] = frame["branch"].map({"down": 0, "up": 1})
        frames.append(frame)
    columns = pd.concat(frames, ignore_index=True) if frames else pd.DataFrame(
        columns=["point", "realization", "seed", "loop", "branch", "step", "field", "magnetization"])
    return _tables.loops_frame(columns)


def load_forc(folder):
    """A study folder's mean reversal curves and FORC distribution (written with --forc) as
    an xarray Dataset on the (hr, h) grid: magnetization and standard_error of
    forc-mean.csv, rho of forc-distribution.npy (NaN where undefined), with the coordinates
    hc = (h - hr) / 2 and hu = (h + hr) / 2; the smoothing factor as an attribute. For a
    scan, give one point's folder."""
    np = need("numpy")
    pd = need("pandas")
    xr = need("xarray")
    path = os.path.join(folder, "forc-distribution.npy")
    if not os.path.exists(path):
        raise FileNotFoundError(f"{path}: no FORC distribution (a study run with --forc?)")
    rho = np.load(path)
    hr = np.load(os.path.join(folder, "forc-hr.npy")).ravel()
    h = np.load(os.path.join(folder, "forc-h.npy")).ravel()
    if rho.shape != (hr.size, h.size):
        raise ValueError(f"{path}: a grid of {rho.shape} where forc-hr.npy and forc-h.npy "
                         f"give {(hr.size, h.size)}")
    mean = pd.read_csv(os.path.join(folder, "forc-mean.csv"), float_precision="round_trip")
    rows = {value: k for k, value in enumerate(hr)}
    columns = {value: l for l, value in enumerate(h)}
    grid = ("hr", "h")
    variables = {}
    for name in ("magnetization", "standard_error"):
        values = np.full(rho.shape, np.nan)
        for r, c, value in zip(mean["hr"], mean["h"], mean[name]):
            values[rows[r], columns[c]] = value
        variables[name] = (grid, values)
    variables["rho"] = (grid, rho)
    summary = read_json(os.path.join(folder, "summary.json"))
    return xr.Dataset(variables,
                      coords={"hr": hr, "h": h, "hc": (grid, (h[None, :] - hr[:, None]) / 2),
                              "hu": (grid, (h[None, :] + hr[:, None]) / 2)},
                      attrs={"smoothing": int(summary["forc"]["smoothing"])})

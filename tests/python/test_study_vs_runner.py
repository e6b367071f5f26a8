# SPDX-License-Identifier: MIT
"""A study run in memory gives, bit for bit, what exchange-bias-run writes for the same
options and seed: loops, figures, summaries, mean loops, avalanches, maps and the table."""

import csv
import glob
import json
import os

import numpy as np
import pytest

import exchange_bias as eb
from conftest import file_numbers, run_runner, same_bits

# name: (the Study's keywords, the runner's options for the same study)
CASES = {
    "window": (dict(size=12, realizations=3, seed=11),
               ["--size", "12", "--realizations", "3", "--seed", "11"]),
    "window maps and snapshots": (
        dict(size=10, dilution=0.2, realizations=2, seed=2, maps="all", snapshots="down:0,up:-1.2"),
        ["--size", "10", "--dilution", "0.2", "--realizations", "2", "--seed", "2", "--maps", "all",
         "--snapshots", "down:0,up:-1.2"]),
    "relaxed torus": (
        dict(size=12, steps=60, dynamics="relaxed", edges="periodic", start="aligned", loops=3,
             realizations=3, seed=7),
        ["--size", "12", "--steps", "60", "--dynamics", "relaxed", "--edges", "periodic",
         "--start", "aligned", "--loops", "3", "--realizations", "3", "--seed", "7"]),
    "adiabatic": (
        dict(size=12, sd=1.5, dynamics="adiabatic", avalanches="all", loops=2, realizations=3,
             seed=5),
        ["--size", "12", "--sd", "1.5", "--dynamics", "adiabatic", "--avalanches", "all",
         "--loops", "2", "--realizations", "3", "--seed", "5"]),
    "scan": (
        dict(size=10, steps=40, dilution=[0, 0.1], sd="1:2:3", realizations=2, seed=21,
             independent_points=True),
        ["--size", "10", "--steps", "40", "--dilution", "0,0.1", "--sd", "1:2:3",
         "--realizations", "2", "--seed", "21", "--independent-points"]),
}


def rows(path):
    with open(path, newline="") as stream:
        return list(csv.DictReader(stream))


def point_folders(folder):
    found = sorted(glob.glob(os.path.join(folder, "point-*")))
    return found or [folder]


@pytest.fixture(scope="module", params=sorted(CASES))
def study(request, tmp_path_factory):
    """The case's result in memory (one thread), and its folder and printed table from the
    runner (two threads)."""
    keywords, options = CASES[request.param]
    folder = tmp_path_factory.mktemp("study") / "out"
    printed = run_runner(*options, "--threads", "2", "--out", folder).stdout
    result = eb.Study(**keywords).run(threads=1, progress=False)
    return result, str(folder), printed


def test_loops_are_the_files_points(study):
    result, folder, _ = study
    loops = result.loops
    for point, path in enumerate(point_folders(folder)):
        several = os.path.join(path, "loops.csv")
        expected = rows(several if os.path.exists(several) else os.path.join(path, "loop.csv"))
        mine = loops[loops["point"] == point]
        assert len(mine) == len(expected)
        for column in ("realization", "seed", "step") + (("loop",) if "loop" in expected[0] else ()):
            assert mine[column].tolist() == [int(row[column]) for row in expected], column
        assert mine["branch"].astype(str).tolist() == [row["branch"] for row in expected]
        for column in ("field", "magnetization"):
            assert same_bits(mine[column], file_numbers(row[column] for row in expected)), column


def test_figures_are_the_summaries(study):
    result, folder, _ = study
    figures = result.figures
    for point, path in enumerate(point_folders(folder)):
        with open(os.path.join(path, "summary.json")) as stream:
            summary = json.load(stream)
        mine = figures[(figures["point"] == point) & (figures["loop"] == 0)]
        each = summary["per_realization"]
        assert mine["seed"].tolist() == [one["seed"] for one in each]
        for key in summary["figures"]:
            assert same_bits(mine[key], file_numbers(one[key] for one in each)), key
        for key in summary["research_figures"]:
            assert same_bits(mine[key], file_numbers(one["research"][key] for one in each)), key
        # Later loops: their means over the realizations.
        for later in summary.get("later_loops", []):
            loop = figures[(figures["point"] == point) & (figures["loop"] == later["loop"])]
            for key, statistics in later["research_figures"].items():
                defined = loop[key].dropna()
                assert len(defined) == statistics["count"], key
                if statistics["count"]:
                    assert np.isclose(defined.mean(), statistics["mean"], rtol=1e-12), key


def test_dataset_is_that_of_the_folder(study):
    result, folder, _ = study
    assert result.to_dataset().identical(eb.load(folder))


def test_mean_loops_and_avalanches_are_the_files(study):
    result, folder, _ = study
    mean_loop, avalanches = result.mean_loop, result.avalanches
    sizes, durations = result.avalanche_sizes, result.avalanche_durations
    for point, path in enumerate(point_folders(folder)):
        expected = rows(os.path.join(path, "mean-loop.csv"))
        mine = mean_loop[mean_loop["point"] == point]
        assert mine["branch"].astype(str).tolist() == [row["branch"] for row in expected]
        for column in ("field", "mean_magnetization", "standard_error"):
            assert same_bits(mine[column], file_numbers(row[column] for row in expected)), column
        every = os.path.join(path, "avalanches.csv")
        mine = avalanches[avalanches["point"] == point]
        expected = rows(every) if os.path.exists(every) else []
        assert len(mine) == len(expected)
        for column in ("realization", "seed", "loop", "size", "duration", "spans"):
            assert mine[column].tolist() == [int(row[column]) for row in expected], column
        assert same_bits(mine["field"], file_numbers(row["field"] for row in expected))
        # The histograms: sizes for every adiabatic study, durations with every avalanche kept.
        for frame, name, measure in ((sizes, "avalanche-sizes.csv", "size"),
                                     (durations, "avalanche-durations.csv", "duration")):
            histogram = os.path.join(path, name)
            mine = frame[frame["point"] == point]
            expected = rows(histogram) if os.path.exists(histogram) else []
            assert expected or not os.path.exists(histogram), name
            assert mine["branch"].astype(str).tolist() == [row["branch"] for row in expected]
            for column in (f"{measure}_min", f"{measure}_max", "count"):
                assert mine[column].tolist() == [int(row[column]) for row in expected], column
            assert same_bits(mine["density"], file_numbers(row["density"] for row in expected))


def test_maps_are_the_files(study):
    result, folder, _ = study
    for point, path in enumerate(point_folders(folder)):
        every = sorted(glob.glob(os.path.join(path, "maps", "r-*")))
        for realization, maps in enumerate(every or [os.path.join(path, "maps")]):
            files = {os.path.basename(f)[:-4]: np.load(f) for f in glob.glob(f"{maps}/*.npy")}
            mine = result.maps(realization=realization, point=point)
            assert sorted(mine) == sorted(files)
            for name, expected in files.items():
                assert mine[name].dtype == expected.dtype, name
                assert np.array_equal(mine[name], expected), name


def test_table_is_the_runners(study):
    result, _, printed = study
    assert str(result) == printed


def test_points_and_command_line_are_the_runners():
    keywords, options = CASES["scan"]
    study = eb.Study(**keywords)
    for key, values in (("dilution", [0.0, 0.0, 0.0, 0.1, 0.1, 0.1]),
                        ("sd", [1.0, 1.5, 2.0, 1.0, 1.5, 2.0]), ("size", [10] * 6)):
        assert study.points[key].tolist() == values
    assert study.command_line.split()[0] == "exchange-bias-run"
    assert "--dilution 0,0.1 --sd 1:2:3" in study.command_line
    assert study.command_line.endswith("--independent-points --seed 21 --realizations 2")

# SPDX-License-Identifier: MIT
"""A study run from Python into a folder is exchange-bias-run --out: the same files, byte
for byte, the same decisions on a folder that holds a study, and the same refusals. The
field protocols' results in memory are the runner's files."""

import csv
import filecmp
import os

import numpy as np
import pytest

import exchange_bias as eb
from conftest import RUNNER, file_numbers, run_runner, same_bits

# name: (the Study's keywords, the runner's options for the same study)
CASES = {
    "window scan": (dict(size=8, steps=40, dilution=[0, 0.1], realizations=2, seed=3),
                    ["--size", "8", "--steps", "40", "--dilution", "0,0.1", "--realizations",
                     "2", "--seed", "3"]),
    "relaxed protocols": (
        dict(size=10, steps=60, sd=1.5, dilution=0.1, dynamics="relaxed", forc="-3:1:5",
             forc_smoothing=2, minor=(-1, 1, 2), realizations=2, seed=9),
        ["--size", "10", "--steps", "60", "--sd", "1.5", "--dilution", "0.1", "--dynamics",
         "relaxed", "--forc", "-3:1:5", "--forc-smoothing", "2", "--minor", "-1:1:2",
         "--realizations", "2", "--seed", "9"]),
}


@pytest.fixture(autouse=True)
def window_program_on_path(monkeypatch):
    """The window program of this build (beside the runner) draws window.png for both."""
    monkeypatch.setenv("PATH", os.path.dirname(os.path.abspath(RUNNER)) + os.pathsep
                       + os.environ.get("PATH", ""))


def differences(a, b):
    """The files that differ between two folders, or that only one holds."""
    comparison = filecmp.dircmp(a, b)
    found = comparison.left_only + comparison.right_only + comparison.funny_files
    found += [name for name in comparison.common_files
              if not filecmp.cmp(os.path.join(a, name), os.path.join(b, name), shallow=False)]
    for name in comparison.common_dirs:
        found += [os.path.join(name, f) for f in differences(os.path.join(a, name),
                                                             os.path.join(b, name))]
    return sorted(found)


@pytest.mark.parametrize("case", sorted(CASES))
def test_a_folder_written_from_python_is_the_runners(case, tmp_path):
    keywords, options = CASES[case]
    run_runner(*options, "--threads", "2", "--out", tmp_path / "runner")
    eb.Study(**keywords).run(threads=1, progress=False, out=tmp_path / "python")
    assert differences(tmp_path / "runner", tmp_path / "python") == []


def test_a_done_study_is_read_from_its_journal_and_healed(tmp_path, capfd):
    study = eb.Study(size=8, steps=40, realizations=3, seed=4)
    first = study.run(threads=2, progress=False, out=tmp_path / "s")
    loop = tmp_path / "s" / "loop.csv"
    kept = loop.read_bytes()
    loop.write_text("junk\n")
    again = eb.Study(size=8, steps=40, realizations=3, seed=4).run(progress=False,
                                                                  out=tmp_path / "s")
    assert loop.read_bytes() == kept
    assert "restored from the journal: loop.csv" in capfd.readouterr().err
    assert first.loops.equals(again.loops)
    assert first.figures.equals(again.figures)


def test_a_folder_the_runner_refuses_raises_its_words(tmp_path):
    folder = tmp_path / "taken"
    folder.mkdir()
    (folder / "notes.txt").write_text("mine\n")
    with pytest.raises(OSError, match=r"^--out: '.*taken' holds files of no study"):
        eb.Study(size=6, realizations=1, seed=1).run(progress=False, out=folder)
    assert sorted(os.listdir(folder)) == ["notes.txt"]
    with pytest.raises(OSError, match=r"^--resume"):
        eb.Study(size=6, realizations=1, seed=1).run(progress=False, out=tmp_path / "none",
                                                     resume=True)
    assert not (tmp_path / "none").exists()


def test_an_extended_folder_keeps_its_journals_seed(tmp_path):
    run_runner("--size", "6", "--steps", "20", "--realizations", "2", "--seed", "77",
               "--out", tmp_path / "s")
    result = eb.Study(size=6, steps=20, realizations=3).run(progress=False, out=tmp_path / "s")
    assert sorted(set(result.loops["seed"])) == sorted(
        {77, (77 + 2654435769) % 2**32, (77 + 2 * 2654435769) % 2**32})


def rows(path):
    with open(path, newline="") as stream:
        return list(csv.DictReader(stream))


def test_protocols_in_memory_are_the_runners_files(tmp_path):
    keywords, options = CASES["relaxed protocols"]
    run_runner(*options, "--out", tmp_path / "s")
    result = eb.Study(**keywords).run(threads=2, progress=False)
    curves = rows(tmp_path / "s" / "forc.csv")
    frame = result.reversal_curves
    for column in ("hr", "h", "magnetization"):
        assert same_bits(frame[column], file_numbers([r[column] for r in curves])), column
    assert list(frame["seed"]) == [int(r["seed"]) for r in curves]
    minor = rows(tmp_path / "s" / "minor.csv")
    frame = result.minor_loops
    assert list(frame["branch"].astype(str)) == [r["branch"] for r in minor]
    assert same_bits(frame["magnetization"], file_numbers([r["magnetization"] for r in minor]))
    distribution = result.forc_distribution()
    assert distribution.attrs["smoothing"] == 2
    rho = np.load(tmp_path / "s" / "forc-distribution.npy")
    assert same_bits(distribution["rho"].values, rho)
    mean = rows(tmp_path / "s" / "forc-mean.csv")
    measured = distribution["magnetization"].values[~np.isnan(distribution["magnetization"])]
    assert same_bits(measured, file_numbers([r["magnetization"] for r in mean]))
    loaded = eb.load_forc(tmp_path / "s")
    for name in ("magnetization", "standard_error", "rho", "hc", "hu"):
        assert same_bits(loaded[name].values, distribution[name].values), name

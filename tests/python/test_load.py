# SPDX-License-Identifier: MIT
"""eb.load and eb.load_loops read any study folder or scan, whatever wrote it: one process,
MPI ranks, a resumed run or an extended study give the same Dataset as one uninterrupted
run."""

import os
import shutil
import signal
import subprocess
import time

import numpy as np
import pytest

import exchange_bias as eb
from conftest import RUNNER, run_runner

SCAN = ["--size", "12", "--steps", "60", "--dilution", "0,0.1", "--seed", "9"]


@pytest.fixture(scope="module")
def folders(tmp_path_factory):
    return tmp_path_factory.mktemp("load")


def uninterrupted(folders, realizations):
    folder = folders / f"whole-{realizations}"
    if not folder.exists():
        run_runner(*SCAN, "--realizations", realizations, "--out", folder)
    return folder


def test_a_scan_loads_with_its_parameters_as_coordinates(folders):
    ds = eb.load(uninterrupted(folders, 4))
    assert dict(ds.sizes) == {"point": 2, "realization": 4, "loop": 1}
    assert ds["dilution"].values.tolist() == [0.0, 0.1]
    assert ds["folder"].values.tolist() == ["point-000", "point-001"]
    assert ds.attrs["dilution"] == "0,0.1"
    assert ds.attrs["command_line"].endswith("--seed 9 --realizations 4")
    # The enhancement constant has its value at dilution 0 too.
    assert ds["enhancement"].values.tolist() == [10.0, 10.0]
    assert int(ds["exchange_bias_shift_count"].sel(point=1, loop=0)) == \
        int(np.isfinite(ds["exchange_bias_shift"].sel(point=1)).sum())
    loops = eb.load_loops(uninterrupted(folders, 4))
    assert sorted(set(loops["point"])) == [0, 1]
    assert loops.groupby(["point", "realization"]).size().tolist() == [62] * 8  # 31 a branch


def test_an_extended_study_loads_as_one_run_at_once(folders):
    extended = folders / "extended"
    run_runner(*SCAN, "--realizations", 2, "--out", extended)
    run_runner(*SCAN, "--realizations", 4, "--out", extended)
    whole = uninterrupted(folders, 4)
    assert eb.load(extended).identical(eb.load(whole))
    assert eb.load_loops(extended).equals(eb.load_loops(whole))


def test_a_resumed_study_loads_as_one_never_stopped(folders):
    options = ["--size", "150", "--steps", "2000", "--dilution", "0,0.1", "--seed", "9",
               "--realizations", "6"]
    stopped = folders / "stopped"
    process = subprocess.Popen([RUNNER, "--quiet", *options, "--threads", "1", "--out", stopped])
    journal = stopped / "journal.bin"
    # Stopped once some realization is journaled (the journal outgrows its header).
    while process.poll() is None and (not journal.exists() or journal.stat().st_size < 2000):
        time.sleep(0.02)
    process.send_signal(signal.SIGINT)
    assert process.wait(timeout=120) == 130, "the run ended before it was stopped"
    assert not (stopped / "summary.json").exists()
    run_runner(*options, "--out", stopped, "--resume")
    whole = folders / "never-stopped"
    run_runner(*options, "--out", whole)
    assert eb.load(stopped).identical(eb.load(whole))
    assert eb.load_loops(stopped).equals(eb.load_loops(whole))


def test_a_folder_of_mpi_ranks_loads_as_one_of_one_process(folders):
    mpirun = os.environ.get("EB_MPIEXEC") or shutil.which("mpirun")
    if not mpirun:
        pytest.skip("no mpirun: this build's runner has no MPI")
    ranks = folders / "ranks"
    launch = [mpirun, "--oversubscribe", "-n", "3"]
    if os.geteuid() == 0:
        launch.append("--allow-run-as-root")
    subprocess.run([*launch, RUNNER, "--quiet", *SCAN, "--realizations", "4", "--out", ranks],
                   check=True, capture_output=True, timeout=300,
                   env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
    whole = uninterrupted(folders, 4)
    assert eb.load(ranks).identical(eb.load(whole))
    in_memory = eb.Study(size=12, steps=60, dilution=[0, 0.1], seed=9, realizations=4)
    assert in_memory.run(progress=False).to_dataset().identical(eb.load(ranks))


def test_a_failed_point_is_marked_and_the_others_load(folders):
    failing = folders / "failing"
    process = run_runner("--size", "8", "--steps", "40", "--sd", "1,1E308", "--seed", "3",
                         "--realizations", "2", "--out", failing, check=False)
    assert process.returncode == 1
    ds = eb.load(failing)
    assert ds["status"].values.tolist() == ["done", "failed"]
    assert np.isnan(ds["coercivity"].sel(point=1)).all()
    assert np.isfinite(ds["open_end"].sel(point=0)).all()
    assert sorted(set(eb.load_loops(failing)["point"])) == [0]


def test_an_adiabatic_study_has_its_avalanches_per_branch(folders):
    folder = folders / "adiabatic"
    run_runner("--size", "12", "--dynamics", "adiabatic", "--loops", "2", "--seed", "4",
               "--realizations", "3", "--out", folder)
    ds = eb.load(folder)
    assert dict(ds.sizes) == {"point": 1, "realization": 3, "loop": 2, "branch": 2}
    assert ds["avalanche_count"].dims == ("point", "branch")
    assert ds["mean_loop_bias_field"].notnull().all()  # formed on the field steps
    assert ds.attrs["dynamics"] == "adiabatic"


def test_a_dataset_writes_one_netcdf_file(folders, tmp_path):
    xr = pytest.importorskip("xarray")
    pytest.importorskip("netCDF4")
    ds = eb.load(uninterrupted(folders, 4))
    ds.to_netcdf(tmp_path / "scan.nc")
    with xr.open_dataset(tmp_path / "scan.nc") as back:
        assert back.load().identical(ds)


def test_what_is_no_study_folder_is_refused_naming_it(tmp_path):
    with pytest.raises(FileNotFoundError, match="no such folder"):
        eb.load(tmp_path / "missing")
    with pytest.raises(FileNotFoundError, match="no summary.json"):
        eb.load(tmp_path)
    (tmp_path / "summary.json").write_text("{ not json")
    with pytest.raises(ValueError, match="not a summary of exchange-bias-run"):
        eb.load(tmp_path)

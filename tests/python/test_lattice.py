# SPDX-License-Identifier: MIT
"""eb.Lattice: one realization's maps as views of the lattice's memory, and moves that are
the runner's relaxed and adiabatic dynamics step for step."""

import csv

import numpy as np
import pytest

import exchange_bias as eb
from conftest import file_numbers, run_runner, same_bits


def rows(path):
    with open(path, newline="") as stream:
        return list(csv.DictReader(stream))


@pytest.mark.parametrize("edges", ["copied", "periodic"])
def test_maps_are_the_realizations_own(edges, tmp_path):
    run_runner("--size", 11, "--dilution", 0.3, "--seed", 8, "--realizations", 3, "--maps", "all",
               "--dynamics", "relaxed", "--edges", edges, "--out", tmp_path)
    for realization in range(3):
        lattice = eb.Lattice(size=11, dilution=0.3, seed=8, realization=realization, edges=edges)
        maps = tmp_path / "maps" / f"r-{realization:04d}"
        assert same_bits(lattice.random_fields, np.load(maps / "random-fields.npy"))
        assert same_bits(lattice.exchange_constants, np.load(maps / "exchange-constants.npy"))
        assert (lattice.spins == 1).all() and lattice.field == np.inf


def test_maps_are_read_only_views_that_follow_the_moves():
    lattice = eb.Lattice(size=30, seed=4)
    spins = lattice.spins
    assert np.shares_memory(spins, lattice.spins)
    assert not spins.flags.writeable and not lattice.random_fields.flags.writeable
    with pytest.raises(ValueError):
        spins[0, 0] = -1
    reversed_ = lattice.relax(-1.0)
    assert reversed_ > 0
    assert (spins == -1).sum() == reversed_ == (900 - lattice.spin_sum) // 2
    del lattice  # the views keep the lattice alive
    assert spins.shape == (30, 30) and (spins == -1).sum() == reversed_


def test_relaxing_at_each_field_is_the_relaxed_loop(tmp_path):
    run_runner("--size", 14, "--steps", 80, "--seed", 6, "--realizations", 2,
               "--dynamics", "relaxed", "--out", tmp_path)
    points = [row for row in rows(tmp_path / "loop.csv") if row["realization"] == "1"]
    lattice = eb.Lattice(size=14, seed=6, realization=1)
    magnetizations = []
    for field in file_numbers(row["field"] for row in points):
        lattice.relax(field)
        magnetizations.append(lattice.magnetization)
    assert same_bits(magnetizations, file_numbers(row["magnetization"] for row in points))


def test_sweeping_is_the_adiabatic_loop(tmp_path):
    run_runner("--size", 14, "--sd", 1.5, "--seed", 2, "--realizations", 2, "--dynamics",
               "adiabatic", "--avalanches", "all", "--out", tmp_path)
    expected = [row for row in rows(tmp_path / "avalanches.csv") if row["realization"] == "1"]
    points = [row for row in rows(tmp_path / "loop.csv") if row["realization"] == "1"]
    lattice = eb.Lattice(size=14, sd=1.5, seed=2, realization=1)
    # The loop starts relaxed at H0 (one avalanche there if anything is unstable).
    first = lattice.relax(3.0)
    steps = [lattice.sweep_to(-3.0), lattice.sweep_to(3.0)]
    mine = ([(3.0, first)] if first else []) + [
        (field, size) for frame in steps for field, size in zip(frame["field"], frame["size"])]
    assert mine == [(float(row["field"]), int(row["size"])) for row in expected]
    # After each avalanche, the loop's point at its field.
    after = np.concatenate([frame["magnetization"].to_numpy() for frame in steps])
    down, up = ([row for row in points if row["branch"] == branch] for branch in ("down", "up"))
    between = down[1:len(steps[0]) + 1] + up[1:len(steps[1]) + 1]
    assert same_bits(after, file_numbers(row["magnetization"] for row in between))


@pytest.mark.parametrize("fields", [[-1.3, 0.7, -0.2], [2.0, -4.0, 4.0]])
def test_a_jump_and_a_slow_sweep_reach_the_same_state(fields):
    jumped = eb.Lattice(size=40, dilution=0.1, seed=12)
    swept = eb.Lattice(size=40, dilution=0.1, seed=12)
    for field in fields:
        reversals = jumped.relax(field)
        avalanches = swept.sweep_to(field)
        assert avalanches["size"].sum() == reversals
        assert np.array_equal(jumped.spins, swept.spins)
        assert jumped.field == swept.field == field

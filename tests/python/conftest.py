# SPDX-License-Identifier: MIT
"""Shared by the Python package's tests: the runner of this build, and comparisons of numbers
bit for bit."""

import os
import subprocess

import numpy as np
import pytest

RUNNER = os.environ.get("EB_RUNNER", "exchange-bias-run")


def run_runner(*arguments, cwd=None, check=True):
    """exchange-bias-run with these arguments: its completed process (stdout, stderr)."""
    process = subprocess.run([RUNNER, "--quiet", *map(str, arguments)], cwd=cwd,
                             capture_output=True, text=True, timeout=600)
    if check and process.returncode != 0:
        raise AssertionError(f"exchange-bias-run {arguments} failed: {process.stderr}")
    return process


def same_bits(a, b):
    """Whether two float arrays hold the same doubles, bit for bit (NaN equal to NaN)."""
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.int64), b.view(np.int64))


def file_numbers(texts):
    """The doubles a file's shortest texts read back as (empty or null: NaN)."""
    return np.array([float("nan") if t in ("", None) else float(t) for t in texts],
                    dtype=np.float64)


@pytest.fixture
def runner():
    return run_runner

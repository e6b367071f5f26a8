# SPDX-License-Identifier: MIT
"""Bad input raises ValueError with the runner's own message, a failed realization
RealizationError with the runner's report, and Ctrl+C stops a run while the interpreter
stays usable."""

import os
import subprocess
import sys
import textwrap

import pytest

import exchange_bias as eb
from conftest import run_runner

# The Study's keywords and the runner's options of the same mistake.
BAD_INPUT = [
    (dict(size="abc"), ["--size", "abc"]),
    (dict(size=0), ["--size", "0"]),
    (dict(size=50000), ["--size", "50000"]),
    (dict(steps=0), ["--steps", "0"]),
    (dict(h0=0, hmin=0), ["--h0", "0", "--hmin", "0"]),
    (dict(sd="1:2"), ["--sd", "1:2"]),
    (dict(dilution=[0, "x"]), ["--dilution", "0,x"]),
    (dict(seed=-1), ["--seed", "-1"]),
    (dict(realizations=0), ["--realizations", "0"]),
    (dict(dynamics="fast"), ["--dynamics", "fast"]),
    (dict(loops=2), ["--loops", "2"]),
    (dict(edges="periodic"), ["--edges", "periodic"]),
    (dict(dynamics="relaxed", edges="periodic", size=2),
     ["--dynamics", "relaxed", "--edges", "periodic", "--size", "2"]),
    (dict(avalanches="all"), ["--avalanches", "all"]),
    (dict(snapshots="sideways:1"), ["--snapshots", "sideways:1", "--out", "unused"]),
]


@pytest.mark.parametrize("keywords, options", BAD_INPUT)
def test_bad_input_raises_the_runners_message(keywords, options, tmp_path):
    refused = run_runner(*options, cwd=tmp_path, check=False)
    assert refused.returncode == 2
    message = refused.stderr.strip().removeprefix("exchange-bias-run: ")
    with pytest.raises(ValueError) as raised:
        eb.Study(**keywords)
    assert str(raised.value) == message
    assert not os.path.exists(tmp_path / "unused")


def test_a_failed_realization_raises_the_runners_report(tmp_path):
    options = ["--size", "8", "--steps", "40", "--sd", "1,1E308", "--seed", "3"]
    failed = run_runner(*options, check=False)
    assert failed.returncode == 1
    with pytest.raises(eb.RealizationError) as raised:
        eb.Study(size=8, steps=40, sd="1,1E308", seed=3).run(progress=False)
    assert "exchange-bias-run: " + str(raised.value) + "\n" == failed.stderr
    # The point that did not fail is kept.
    assert raised.value.result.failures.keys() == {1}
    assert set(raised.value.result.loops["point"]) == {0}


def test_arguments_that_are_no_numbers_are_refused():
    with pytest.raises(TypeError):
        eb.Study(size=True)
    with pytest.raises(ValueError, match="threads"):
        eb.Study(size=4).run(threads=0)
    with pytest.raises(ValueError, match="finite"):
        eb.Lattice(size=4, seed=1).relax(float("nan"))


STOPPED = textwrap.dedent("""
    import os, signal, threading, time
    import pandas  # imported before any Ctrl+C, which would break an import under way
    import exchange_bias as eb

    # A run far longer than the test, stopped by Ctrl+C half a second in.
    study = eb.Study(size=300, steps=30000, realizations=400, seed=1)
    ticks, running = 0, True

    def tick():  # Python runs beside the engines: they hold no GIL
        global ticks
        while running:
            ticks += 1
            time.sleep(0.001)

    threading.Thread(target=tick).start()
    threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()
    try:
        study.run(threads=2, progress=True)
        print("finished")
    except KeyboardInterrupt:
        print("interrupted")
    running = False
    print("ticks", ticks)
    lattice = eb.Lattice(size=300, seed=1)
    threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT)).start()
    try:
        while True:  # sweeps back and forth until stopped
            lattice.sweep_to(-3)
            lattice.sweep_to(3)
    except KeyboardInterrupt:
        print("sweep interrupted")
    print(eb.Study(size=6, seed=1).run(progress=False).summary.shape)
""")


def test_ctrl_c_stops_a_run_and_the_interpreter_goes_on():
    done = subprocess.run([sys.executable, "-c", STOPPED], capture_output=True, text=True,
                          timeout=300, env=os.environ)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "interrupted"
    assert int(lines[1].split()[1]) > 50
    assert lines[2] == "sweep interrupted"
    assert lines[3] == "(21, 3)"

# SPDX-License-Identifier: MIT
"""Studies run in this process on the engines of exchange-bias-run."""

import json

from . import _core, _tables
from ._arguments import command_line, runner_arguments
from ._lattice import Lattice
from ._modules import need
from ._progress import progress_bar


class RealizationError(RuntimeError):
    """A realization failed, as exchange-bias-run reports it (point, realization, seed and
    the command's message). `result` holds the points that did not fail."""

    def __init__(self, message, result):
        super().__init__(message)
        self.result = result


class Study:
    """A study of exchange-bias-run, with every option of the runner as a keyword.

    The parameters take what the runner's options take: a number, a text as typed into the
    window's box, a list (`dilution=[0, 0.02, 0.04]`, or the text "0,0.02,0.04") or a range
    text "START:STOP:COUNT" ("0:0.18:10"); a list or range makes a scan of every combination.
    Numbers are given to the runner as their shortest texts, so 0.1 is read as "0.1" is typed.
    Options left at None take the runner's defaults (the window's initial texts). The seed is
    the time of day when not given, fixed when the study is made (`study.seed`). A bad option
    raises ValueError with the runner's message.
    """

    def __init__(self, size=None, enhancement=None, dilution=None, sd=None, h0=None, hmin=None,
                 steps=None, *, seed=None, realizations=None, dynamics=None, start=None,
                 edges=None, loops=None, avalanches=None, independent_points=False, maps=None,
                 snapshots=None):
        options = dict(size=size, enhancement=enhancement, dilution=dilution, sd=sd, h0=h0,
                       hmin=hmin, steps=steps, dynamics=dynamics, start=start, edges=edges,
                       loops=loops, avalanches=avalanches, maps=maps, snapshots=snapshots)
        arguments = runner_arguments(options, seed, realizations, independent_points)
        if maps is not None or snapshots is not None:
            # The runner writes maps into a folder only; in memory every realization's maps
            # are at hand (StudyResult.maps), so a folder name stands in for its check.
            arguments += ["--out", "in-memory"]
        self._core = _core.Study(arguments)

    @property
    def seed(self):
        return self._core.seed

    @property
    def realizations(self):
        return self._core.realizations

    @property
    def command_line(self):
        """The exchange-bias-run call that runs this study."""
        return command_line(self._core.manifest, self.seed, self.realizations)

    @property
    def points(self):
        """The points of the study (one unless it is a scan): their parameters' values."""
        return _tables.points_frame(json.loads(self._core.points_json())) \
            .drop(columns=["status", "message"])

    def run(self, threads=None, progress=True, out=None):
        """Runs every realization on `threads` threads (default: every core) and returns a
        StudyResult, the bits exchange-bias-run gives for the same options and seed. The
        GIL is released while the engines run; Ctrl+C (KeyboardInterrupt) stops the run at the
        next field step of every realization. `progress` shows a tqdm bar where tqdm is
        installed. A realization that fails raises RealizationError."""
        if out is not None:
            raise NotImplementedError("run(out=...) is not available yet: write the study's "
                                      "folder with exchange-bias-run --out, or run in memory")
        if threads is not None and threads < 1:
            raise ValueError(f"threads: {threads} is not a valid number of threads: use 1 or more")
        update, close = progress_bar(self._core.unit_count, progress)
        try:
            results = self._core.run(threads or 0, update)
        finally:
            close()
        result = StudyResult(self, results)
        failed = [message for message in results.failed_points if message]
        if failed:
            raise RealizationError("\n".join(failed), result)
        return result

    def lattice(self, realization=0, point=0):
        """Realization `realization` of point `point` as a Lattice to explore."""
        return Lattice._of(self._core.lattice(point, realization))


class StudyResult:
    """The results of a study run in memory: tables as pandas DataFrames, maps as NumPy
    arrays, the Dataset that `eb.load` gives of the same study's folder (`to_dataset()`), and
    the runner's printed table (`str(result)`)."""

    def __init__(self, study, results):
        self._study = study
        self._results = results
        self._summaries = [None if failed else json.loads(results.summary_json(point))
                           for point, failed in enumerate(results.failed_points)]
        self._scan = json.loads(results.scan_summary_json())

    def __str__(self):
        return self._results.table()

    @property
    def seed(self):
        return self._study.seed

    @property
    def command_line(self):
        return self._study.command_line

    @property
    def failures(self):
        """The runner's message for each point that failed, by point."""
        return {point: message for point, message in enumerate(self._results.failed_points)
                if message}

    @property
    def points(self):
        """Each point's parameters' values and status."""
        return _tables.points_frame(self._scan)

    @property
    def loops(self):
        """Every loop point: point, realization, seed, loop, branch (down, up), step, field,
        magnetization."""
        return _tables.loops_frame(self._results.loops())

    @property
    def figures(self):
        """Every realization's window figures and research figures, per loop (NaN where a
        loop does not define a figure)."""
        pd = need("pandas")
        return pd.DataFrame(self._results.figures())

    @property
    def summary(self):
        """Mean, standard error and count of every figure over the realizations, per point and
        loop."""
        return _tables.summary_frame(self._summaries)

    @property
    def mean_loop(self):
        """The loop averaged over the realizations, per point: point, branch, step, field,
        mean_magnetization, standard_error."""
        pd = need("pandas")
        frame = pd.DataFrame(self._results.mean_loops())
        frame["branch"] = pd.Categorical.from_codes(frame["branch"], _tables.BRANCHES)
        return frame

    @property
    def avalanches(self):
        """Every avalanche (adiabatic dynamics with avalanches="all"): point, realization,
        seed, loop, branch, field, size."""
        pd = need("pandas")
        frame = pd.DataFrame(self._results.avalanches())
        frame["branch"] = pd.Categorical.from_codes(frame["branch"], _tables.BRANCHES)
        return frame

    @property
    def avalanche_sizes(self):
        """The avalanche sizes in bins of doubling size, per point and branch (adiabatic
        dynamics): point, branch, size_min, size_max, count, density."""
        pd = need("pandas")
        frame = pd.DataFrame(self._results.avalanche_sizes())
        frame["branch"] = pd.Categorical.from_codes(frame["branch"], _tables.BRANCHES)
        return frame

    def maps(self, realization=0, point=0):
        """A realization's maps as NumPy arrays, named as the runner's files: random-fields
        and exchange-constants (float64, the stored doubles), spins-hmin and spins-hmax (int8,
        +1 and -1) and the study's snapshots (spins-down-0, ...); rows i = 1..N, columns
        j = 1..N. The realization runs again to make them (the same bits)."""
        return self._study._core.maps(point, realization)

    def to_dataset(self):
        """The study as the xarray Dataset that eb.load gives of its folder."""
        return _tables.dataset(self._scan, self._summaries, self._study._core.manifest,
                               self._study._core.is_scan)

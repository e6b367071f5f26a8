# SPDX-License-Identifier: MIT
"""Studies run in this process on the engines of exchange-bias-run."""

import json
import os
import sys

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
    The field protocols (relaxed and adiabatic dynamics) are `forc` and `minor`, each a text
    "START:STOP:COUNT" or three values, `forc_smoothing` and `fields` (a file of fields).
    Options left at None take the runner's defaults (the window's initial texts). The seed is
    the time of day when not given, fixed when the study is made (`study.seed`). A bad option
    raises ValueError with the runner's message.
    """

    def __init__(self, size=None, enhancement=None, dilution=None, sd=None, h0=None, hmin=None,
                 steps=None, *, seed=None, realizations=None, dynamics=None, start=None,
                 edges=None, loops=None, avalanches=None, independent_points=False, maps=None,
                 snapshots=None, forc=None, forc_smoothing=None, minor=None, fields=None):
        options = dict(size=size, enhancement=enhancement, dilution=dilution, sd=sd, h0=h0,
                       hmin=hmin, steps=steps, dynamics=dynamics, start=start, edges=edges,
                       loops=loops, avalanches=avalanches, maps=maps, snapshots=snapshots,
                       forc=forc, forc_smoothing=forc_smoothing, minor=minor, fields=fields)
        arguments = runner_arguments(options, seed, realizations, independent_points)
        if maps is not None or snapshots is not None:
            # The runner writes maps into a folder only; in memory every realization's maps
            # are at hand (StudyResult.maps), so a folder name stands in for its check.
            arguments += ["--out", "in-memory"]
        self._core = _core.Study(arguments)
        self._seed_given = seed is not None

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

    def run(self, threads=None, progress=True, out=None, resume=False, force=False):
        """Runs every realization on `threads` threads (default: every core) and returns a
        StudyResult, the bits exchange-bias-run gives for the same options and seed. The
        GIL is released while the engines run; Ctrl+C (KeyboardInterrupt) stops the run at the
        next field step of every realization. `progress` shows a tqdm bar where tqdm is
        installed. A realization that fails raises RealizationError.

        With `out` the study is also written into that folder exactly as
        `exchange-bias-run --out` writes it: the same files, journal and lock, and the same
        decisions on a folder that already holds a study (done: its results are read from
        the journal and missing files restored; more realizations: extended; unfinished:
        continued with `resume=True`; another study: refused unless `force=True`). A folder
        that cannot be used raises OSError, an input the runner refuses ValueError, each
        with the runner's words. Without a seed given, a folder's journal keeps its own."""
        if threads is not None and threads < 1:
            raise ValueError(f"threads: {threads} is not a valid number of threads: use 1 or more")
        update, close = progress_bar(self._core.unit_count, progress)
        try:
            if out is None:
                results = self._core.run(threads or 0, update)
            else:
                results, messages = self._core.run_in_folder(
                    os.fspath(out), self._folder_seed(out), resume, force, threads or 0, update)
                for line in messages:
                    print(f"exchange_bias: {line}", file=sys.stderr)
        finally:
            close()
        result = StudyResult(self, results)
        failed = [message for message in results.failed_points if message]
        if failed:
            raise RealizationError("\n".join(failed), result)
        return result

    def _folder_seed(self, out):
        """The seed a folder run is given: the one fixed when the study was made, unless
        none was given and the folder's journal has one of its own."""
        if self._seed_given or not os.path.exists(os.path.join(out, "journal.bin")):
            return self.seed
        return None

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
        seed, loop, branch, field, size, duration (generations), spans (1 when it spans
        the lattice)."""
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

    @property
    def avalanche_durations(self):
        """The avalanche durations (generations) in the bins of the sizes, per point and
        branch, as avalanche-durations.csv holds them (adiabatic dynamics with
        avalanches="all"; no rows otherwise): point, branch, duration_min, duration_max,
        count, density (count / (avalanches of the branch x durations in the bin))."""
        pd = need("pandas")
        frame = pd.DataFrame(self._results.avalanche_durations())
        frame["branch"] = pd.Categorical.from_codes(frame["branch"], _tables.BRANCHES)
        return frame

    @property
    def reversal_curves(self):
        """Every measured point of every first-order reversal curve (forc): point,
        realization, seed, hr, h, magnetization, as forc.csv holds them."""
        pd = need("pandas")
        return pd.DataFrame(self._results.reversal_curves())

    @property
    def minor_loops(self):
        """Every point of every minor loop (minor): point, realization, seed, loop, branch
        (each loop rises first, then falls), step, field, magnetization."""
        pd = need("pandas")
        frame = pd.DataFrame(self._results.minor_loops())
        frame["branch"] = pd.Categorical.from_codes(frame["branch"], _tables.BRANCHES)
        return frame

    @property
    def sequence(self):
        """The magnetization after every field of a field sequence (fields): point,
        realization, seed, step, field, magnetization."""
        pd = need("pandas")
        return pd.DataFrame(self._results.sequence())

    def forc_distribution(self, point=0):
        """A point's mean reversal curves and their FORC distribution as an xarray Dataset
        on the (hr, h) grid: magnetization, standard_error and rho (NaN where undefined), with
        the coercive and bias coordinates hc = (h - hr) / 2 and hu = (h + hr) / 2. The same
        numbers as forc-mean.csv and forc-distribution.npy."""
        xr = need("xarray")
        arrays = self._results.forc_distribution(point)
        if not arrays:
            raise ValueError(f"point {point} has no reversal curves (run with forc=...)")
        hr, h = arrays["hr"], arrays["h"]
        grid = ("hr", "h")
        return xr.Dataset(
            {name: (grid, arrays[name]) for name in ("magnetization", "standard_error", "rho")},
            coords={"hr": hr, "h": h,
                    "hc": (grid, (h[None, :] - hr[:, None]) / 2),
                    "hu": (grid, (h[None, :] + hr[:, None]) / 2)},
            attrs={"smoothing": int(arrays["smoothing"])})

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

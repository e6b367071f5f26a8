# SPDX-License-Identifier: MIT
"""The exchange-bias model from Python, on the engines of exchange-bias-run.

    import exchange_bias as eb

    study = eb.Study(size=50, dilution="0:0.12:4", realizations=16, seed=1)
    result = study.run()        # in memory, the runner's bits; Ctrl+C stops it
    result.figures              # every realization's figures (pandas)
    result.summary              # their means and standard errors
    result.to_dataset()         # an xarray Dataset, as eb.load gives of a study folder
    lattice = study.lattice()   # realization 0, to explore with relax() and sweep_to()
    ds = eb.load("scan")        # a study folder written by exchange-bias-run --out
    study.run(out="folder")     # the same folder, written from Python
    forc = eb.Study(size=100, dynamics="relaxed", forc="-3:1:21").run().forc_distribution()

Tables need pandas (python3-pandas), Datasets xarray (python3-xarray); a progress bar shows
where tqdm (python3-tqdm) is installed.
"""

from ._core import version as __version__
from ._lattice import Lattice
from ._load import load, load_forc, load_loops
from ._study import RealizationError, Study, StudyResult

__all__ = ["Study", "StudyResult", "Lattice", "RealizationError", "load", "load_loops", "load_forc"]

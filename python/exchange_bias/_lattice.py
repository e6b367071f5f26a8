# SPDX-License-Identifier: MIT
"""One realization's lattice, to explore field by field."""


class Lattice:
    """One realization of the model: "Run LEE Constants" with the realization's seed and
    "Run QRF Fields", as exchange-bias-run prepares it, every spin +1 (the stable state of an
    infinite field, so `field` starts at +inf). Parameters and seeds as for Study; `edges`
    "periodic" makes a torus as the runner's relaxed and adiabatic dynamics do.

    `random_fields`, `exchange_constants` and `spins` are read-only N x N float64 views of the
    lattice's own memory (row i - 1, column j - 1 for site (i, j)): no copy, even of a giant
    lattice, and the spins follow every move. With copied edges row N and column N repeat row
    1 and column 1, as in the window.

    The moves are the zero-temperature single-spin-flip dynamics of the random-field Ising
    model, exactly the code of the runner's relaxed and adiabatic dynamics. With every
    exchange constant >= 0 both reach the same state at a field (the relaxation's end does
    not depend on the order of the flips); they differ in what they report.
    """

    def __init__(self, size=None, enhancement=None, dilution=None, sd=None, *, seed=None,
                 realization=0, edges=None):
        from ._study import Study

        study = Study(size=size, enhancement=enhancement, dilution=dilution, sd=sd, seed=seed,
                      realizations=realization + 1, dynamics="relaxed", edges=edges)
        self._core = study._core.lattice(0, realization)
        self.seed = study.seed
        self.realization = realization

    @classmethod
    def _of(cls, core):
        lattice = cls.__new__(cls)
        lattice._core = core
        return lattice

    @property
    def size(self):
        return self._core.size

    @property
    def field(self):
        """The applied field H the lattice is stable at."""
        return self._core.field

    @property
    def magnetization(self):
        """The mean spin, formed as the runner's loops form it."""
        return self._core.magnetization

    @property
    def spin_sum(self):
        return self._core.spin_sum

    @property
    def random_fields(self):
        return self._core.random_fields

    @property
    def exchange_constants(self):
        return self._core.exchange_constants

    @property
    def spins(self):
        return self._core.spins

    def relax(self, field):
        """A sudden field change (a quench at zero temperature): the applied field jumps to
        `field`, then the spins are visited in sweep order, each turning over when it points
        against its local field L = E + h + H, until none does: one field step of the relaxed
        dynamics. Returns the number of spin reversals."""
        return self._core.relax(field)

    def sweep_to(self, field):
        """A slow (adiabatic) field change: the field moves toward `field` and stops at each
        field where a spin turns unstable; there the lattice relaxes (an avalanche: the
        Barkhausen jump) before the field moves on, as in the adiabatic dynamics. Returns the
        avalanches as a DataFrame: field, size (reversals), magnetization after it."""
        from ._modules import need

        return need("pandas").DataFrame(self._core.sweep_to(field))

// SPDX-License-Identifier: MIT
#pragma once

#include "commandport.h"
#include "compactlattice.h"
#include "latticestate.h"

// The visiting sweep's visits of interior sites (i, first) .. (i, last), 1 < i < n, written
// for each storage's layout: the steps of the visit of any site (visitingsweep.h) with the
// exchange field summed or looked up in place from the row and the rows above and below.
// Painted says whether the sites lie in the painted corner. Returns the spin sum of the
// sites after their visits. Why each is worth its own loop is measured beside it.
template <bool Descending, bool Painted>
long VisitInteriorRun(TLatticeState& s, TCommandPort& window, int n, int i, int first, int last,
                      double h);
template <bool Descending, bool Painted>
long VisitInteriorRun(TCompactLattice& lattice, TCommandPort& window, int n, int i, int first,
                      int last, double h);

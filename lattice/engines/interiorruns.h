// SPDX-License-Identifier: MIT
#pragma once

// The visiting sweep's visits of interior sites (i, first) .. (i, last), 1 < i < n, written
// for each storage's layout:
//   long VisitInteriorRun<Descending, Painted>(lattice, window, n, i, first, last, h)
// the steps of the visit of any site (visitingsweep.h) with the exchange field summed or
// looked up in place from the row and the rows above and below. Painted says whether the
// sites lie in the painted corner. Returns the spin sum of the sites after their visits.
// Why each is worth its own loop is measured beside it.
#include "compactinteriorrun.h"
#include "windowinteriorrun.h"

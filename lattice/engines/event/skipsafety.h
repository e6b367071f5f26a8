// SPDX-License-Identifier: MIT
#pragma once

#include "branchfields.h"
#include "latticestate.h"

// Whether skipping visits can change nothing but the time a run takes. It cannot when
// no visit of the run can raise an error and every spin is +1, -1, +0 or -0:
// - the fields of both branches are held (ComputeBranchFields completed);
// - every spin of the lattice, and every spin a neighbour sum reads, is one of those four;
// - 4 max|J| + max|R| + max|H| + |step| < 1e300 over the constants the sums read, the
//   random fields, the branch fields and the field step, all finite. A neighbour sum
//   then stays below 4 max|J|, a local field and a coercive field below 1e300, so no
//   stored double overflows and no operation is invalid anywhere in the sweeps;
// - the lattice's sites can be counted in 32 bits.
// Otherwise the visiting engine runs the whole command, and its errors arise where
// the command raises them.
bool SkippingIsExact(const TLatticeState& s, int n, const TBranchFields& fields, double fieldStep);

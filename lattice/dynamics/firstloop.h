// SPDX-License-Identifier: MIT
#pragma once

#include "checkedarith.h"
#include "dynamicsoptions.h"
#include "sweepinputs.h"

// Readies a stable lattice just made for a run's first loop: avalanche shapes are measured
// when every avalanche is kept, and the aligned start relaxes the spins at H0 before the
// first branch, outside the avalanche record.
template <typename Lattice>
void PrepareFirstLoop(Lattice& lattice, const TDynamicsOptions& options, const TSweepInputs& in) {
    if (options.KeepAvalanches) {
        lattice.KeepShapes();
    }
    if (options.Start == TStart::Aligned) {
        lattice.StartBranch(TSweepBranch::Descending);
        lattice.MoveTo(StoreDouble(in.H0));
    }
}

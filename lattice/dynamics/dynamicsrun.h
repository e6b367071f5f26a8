// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "avalanches.h"
#include "dynamicsoptions.h"
#include "stablelattice.h"
#include "sweepsequence.h"

// The relaxed and adiabatic dynamics on a lattice that "Run LEE Constants" and "Run QRF
// Fields" prepared: successive loops, each read, plotted and written through a window port
// as the window's "Run" is, each starting from the spins the previous one left (the first
// from the lattice as prepared, every spin +1).
class TDynamicsRun {
public:
    TDynamicsRun(TLatticeState& state, const TDynamicsOptions& options);

    // One loop; `loop` counts from 0. Throws what the command would throw, or what a port
    // call throws.
    void RunLoop(TCommandPort& window, int loop);

    const TAvalancheRecord& Avalanches() const { return Record; }

private:
    void RelaxedLoop(TCommandPort& window, const TSweepInputs& in);

    TLatticeState& S;
    TDynamicsOptions Options;
    std::optional<TStableLattice> Lattice;
    TAvalancheRecord Record;
};

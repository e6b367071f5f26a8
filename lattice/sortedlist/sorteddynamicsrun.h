// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "avalanches.h"
#include "compactlattice.h"
#include "dynamicsoptions.h"
#include "environmentsites.h"
#include "sortedlistlattice.h"
#include "sortedrunstate.h"

// The relaxed and adiabatic dynamics on a compact lattice that "Run LEE Constants" and
// "Run QRF Fields" prepared (of n + 1 for a torus of n), loop for loop and call for call
// those of TDynamicsRun: successive loops, each read, plotted and written through a window
// port, each starting from the spins the previous one left. Only for exchange constants
// >= 0 and where the compact lattice's arithmetic cannot overflow; Fits() tells whether the
// lattice's exchange fields have few enough distinct values.
class TSortedDynamicsRun {
public:
    TSortedDynamicsRun(TCompactLattice& lattice, int n, const TDynamicsOptions& options,
                       int capacity);

    bool Fits() const { return Sites.Fits(); }
    // One loop; `loop` counts from 0. The branch ends hand the spins over as a map of
    // doubles when `reportsSpins`. Throws what the command would throw, or what a port call
    // throws.
    void RunLoop(TCommandPort& window, int loop, bool reportsSpins);

    const TAvalancheRecord& Avalanches() const { return Record; }
    // The lattice the loops ran on, for the field protocols that follow them; a loop must
    // have run.
    TSortedListLattice& ListLattice() { return *Lattice; }
    // The spins of the n x n sites, row-major: +1 or -1.
    std::vector<std::int8_t> SpinEntries(int n) const;

private:
    TEnvironmentSites Sites;
    TDynamicsOptions Options;
    int Capacity;
    TSortedRunState State;
    std::optional<TSortedListLattice> Lattice;
    TAvalancheRecord Record;
};

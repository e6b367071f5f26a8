// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "commandport.h"
#include "environmentsites.h"
#include "latticestorage.h"
#include "runscalars.h"

// The "Run" sequence's scalars for the sorted-list dynamics, and the parts of the sequence
// that read the spins: they read the n x n block of the environment sites.
struct TSortedRunState : TRunScalars {
    TEnvironmentSites* Sites = nullptr;
    // Whether the branch ends hand the spins over as a map of doubles.
    bool ReportsSpins = true;

    void ReportBranchEnd(TCommandPort& window, TSweepBranch branch, int n) const;
    std::int32_t CountSpins(int n, double value) const;
    // The spins a loop ends with are the next loop's start: they stay.
    void ResetSpins(int) {}
};

static_assert(SweepState<TSortedRunState>);

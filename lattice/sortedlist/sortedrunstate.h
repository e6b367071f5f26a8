// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "commandport.h"
#include "environmentsites.h"
#include "runscalars.h"

// The "Run" sequence's scalars for the sorted-list dynamics, and the parts of the sequence
// that read the spins: they read the n x n block of the environment sites.
struct TSortedRunState : TRunScalars {
    TEnvironmentSites* Sites = nullptr;
    // Whether the branch ends hand the spins over as a map of doubles.
    bool ReportsSpins = true;
};

// The relaxation reads no local field of the sweep before, so the initial pass has nothing
// to form.
struct TNoInitialPass {};
inline void InitialPass(TSortedRunState&, int, TNoInitialPass&) {}
void ReportBranchEnd(const TSortedRunState& s, TCommandPort& window, TSweepBranch branch, int n);
std::int32_t CountSpins(const TSortedRunState& s, int n, double value);
// The spins a loop ends with are the next loop's start: they stay.
inline void ResetSpins(TSortedRunState&, int) {}

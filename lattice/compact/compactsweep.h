// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "commandport.h"
#include "compacteventsweep.h"
#include "compactlattice.h"
#include "hysteresisengines.h"
#include "sweepsequence.h"

// The "Run" command's sweeps on the compact lattice: the shared command sequence
// (sweepsequence.h) with a visiting sweep of its own. Every visit is the visiting
// engine's, in its order, with its arithmetic: the flip decision from the signs of the
// two latest local fields, the exchange field by the rule (looked up), and the local
// field added and rounded as the window adds and rounds it; only its sign is kept.
// With many field steps the event-driven sweep (compacteventsweep.h) runs instead,
// chosen by cost (compactenginechoice.h), or as `choice` asks.
void RunCompactSweeps(TCompactLattice& lattice, TCommandPort& window, const TSweepInputs& in,
                      TEngineChoice choice = TEngineChoice::ByCost, TEventBands bands = {});

// The sequence's lattice-dependent steps for the compact lattice (found by argument
// lookup from RunSweepSequence).
struct TCompactInitialRule {};
void InitialPass(TCompactLattice& lattice, int n, TCompactInitialRule&);
void ReportBranchEnd(const TCompactLattice& lattice, TCommandPort& window, TSweepBranch branch,
                     int n);
std::int32_t CountSpins(const TCompactLattice& lattice, int n, double value);
void ResetSpins(TCompactLattice& lattice, int n);

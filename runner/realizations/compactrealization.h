// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "compactsite.h"
#include "headlessport.h"
#include "numericmaps.h"
#include "runparameters.h"

// A realization on the compact lattice (9 bytes a site) instead of the window's maps.
// It gives the very results of the window's command code, and is used only where that
// is sure: every box converts, the size is at least 2, and a bound on the exchange
// constants, random fields and applied fields keeps every sum and local field far inside
// the double range, so no floating-point error can arise in the lattice's arithmetic.
// Elsewhere the window's lattice runs the realization and raises what it raises.
// Where both can run it, the compact lattice is the faster at every size and number of
// field steps measured (bench/compact_bench.cpp), so it is used wherever it fits.
bool CompactLatticeFits(const TRunParameters& parameters);

// The compact lattice's event-driven sweep keeps about 5 bytes a site beside the lattice's
// 9: 4.6 for its schedule and its two sets (the sets of the steps under way in bands take
// a few kilobytes).
// Where a lattice with them would not fit the physical memory, the visiting sweep, which
// keeps nothing, sweeps instead: slower, but the lattice runs.
inline constexpr std::uint64_t CompactSiteBytes = compact_site::SiteBytes;
inline constexpr std::uint64_t CompactEventSweepSiteBytes = 5;
bool CompactEventSweepFits(int n);

// One realization as RunRealization runs it, on the calling thread's compact lattice,
// which keeps its pages from one realization to the next of the same size.
TRealizationResult RunCompactRealization(const TRunParameters& parameters, std::uint32_t seed,
                                         bool keepMaps, const std::atomic<bool>* stopRequested);

// The random fields and exchange constants of the top-left n x n block of the lattice
// these parameters prepare ("Run LEE Constants" and "Run QRF Fields" on a compact lattice
// of its own), exactly the doubles the window's lattice holds. Only where
// CompactLatticeFits.
TNumericMaps CompactLatticeNumbers(const TRunParameters& parameters, std::uint32_t seed, int n);

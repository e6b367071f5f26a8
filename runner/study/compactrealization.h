// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "headlessport.h"
#include "runparameters.h"

// A realization on the compact lattice (16 bytes a site) instead of the window's maps.
// It gives the very results of the window's command code, and is used only where that
// is sure: every box converts, the size is at least 2, and a bound on the exchange
// constants, random fields and applied fields keeps every sum and local field far inside
// the double range, so no floating-point error can arise in the lattice's arithmetic.
// Elsewhere the window's lattice runs the realization and raises what it raises.
bool CompactLatticeFits(const TRunParameters& parameters);

// Whether the compact lattice should run a realization that it can run exactly: where the
// window's lattice would sweep by visiting every site (few field steps), the compact
// lattice's visits are cheaper (bench/compact_bench.cpp); where the event-driven engine
// would sweep, that engine is faster, unless the window's lattice does not fit the
// physical memory. Both give the same results, so this decides only the time and memory.
bool CompactLatticeIsChosen(const TRunParameters& parameters);

// One realization as RunRealization runs it, on the calling thread's compact lattice,
// which keeps its pages from one realization to the next of the same size.
TRealizationResult RunCompactRealization(const TRunParameters& parameters, std::uint32_t seed,
                                         bool keepMaps, const std::atomic<bool>* stopRequested);

// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>

// Which engine sweeps a run, by cost. The visiting engine costs one visit per site
// and sweep, about 6.5 ns, whatever the lattice. The event-driven engine costs about
// ten visits per site for the whole run, whatever the number of steps, but each costs
// more: some 40 ns while the lattice's maps stay in the caches (N up to a few hundred),
// up to about 150 ns when they do not and every visit waits on memory.
//
// Measured crossovers (bench/engines_bench.cpp, BM_EngineCrossover*): the engines cost
// the same at about 30 steps for N = 4 to 1000 and at 120 to 200 steps for N = 2000 to
// 3000. The event-driven engine is chosen from twice those: 64 sweeps, or N / 10 for
// large lattices, and never more than 500 sweeps, where even a visit that always
// misses the caches leaves it faster. Below that the visiting engine, the reference,
// sweeps, so no run is slower than with it alone.
inline std::size_t EventEngineMinimumSweeps(int n) {
    return std::clamp<std::size_t>(static_cast<std::size_t>(n) / 10, 64, 500);
}

inline bool EventEngineIsCheaper(int n, std::size_t descendingSteps, std::size_t ascendingSteps) {
    return descendingSteps + ascendingSteps >= EventEngineMinimumSweeps(n);
}

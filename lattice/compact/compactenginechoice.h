// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

// Which of the compact lattice's sweeps runs "Run", by cost. A visit of the visiting
// sweep costs about 5 ns, every site at every step. The event-driven sweep pays more a
// visit, and more the less of the lattice the caches hold, but makes few visits a step.
//
// Measured (bench/compact_bench.cpp, BM_CompactRun, AMD EPYC, 2 shared cores): the two
// cost the same at about 30 sweeps for N = 20, about 100 for N = 100 to 300, 100 to 300
// for N = 1000 and below 100 for N = 2000; at 300 steps the event-driven sweep is 1.3 to
// 4x faster at every size. So it is chosen from 32 sweeps below N = 50 and from 128 above.
inline std::size_t CompactEventMinimumSweeps(int n) {
    return n < 50 ? 32 : 128;
}

inline bool CompactEventSweepIsCheaper(int n, std::size_t descendingSteps,
                                       std::size_t ascendingSteps) {
    return descendingSteps + ascendingSteps >= CompactEventMinimumSweeps(n);
}

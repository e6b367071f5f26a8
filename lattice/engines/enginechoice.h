// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>

#include "branchfields.h"
#include "commandport.h"
#include "compacteventsweep.h"
#include "compactlattice.h"
#include "eventsweeper.h"
#include "latticestate.h"
#include "skipsafety.h"
#include "sweepinputs.h"

// Which engine sweeps a run on the window's lattice, by cost. The visiting engine costs
// one visit per site and sweep, about 6.5 ns, whatever the lattice. The event-driven
// engine costs about ten visits per site for the whole run, whatever the number of steps,
// but each costs more: some 40 ns while the lattice's maps stay in the caches (N up to a
// few hundred), up to about 150 ns when they do not and every visit waits on memory.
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

// The same on the compact lattice. A visit of the visiting sweep costs about 5 ns, every
// site at every step. The event-driven sweep pays more a visit, and more the less of the
// lattice the caches hold, but makes few visits a step.
//
// Measured (bench/compact_bench.cpp, BM_CompactRun, AMD EPYC, 2 shared cores): the two
// cost the same at about 30 sweeps for N = 20, about 100 for N = 100 to 300, 100 to 300
// for N = 1000 and below 100 for N = 2000; at 300 steps the event-driven sweep is 1.3 to
// 4x faster at every size. So it is chosen from 32 sweeps below N = 50 and from 128 above.
inline std::size_t CompactEventMinimumSweeps(int n) {
    return n < 50 ? 32 : 128;
}

// The event-driven engine of each lattice storage: its sweeper, the options it takes,
// the sweeps from which it is cheaper, where skipping visits is exact for it, and its
// construction (which may throw std::bad_alloc before anything has changed).
template <typename Lattice>
struct TEventEngine;

template <>
struct TEventEngine<TLatticeState> {
    using Sweeper = TEventSweeper;
    struct Options {};
    static std::size_t MinimumSweeps(int n) { return EventEngineMinimumSweeps(n); }
    static bool IsExact(const TLatticeState& s, const TSweepInputs& in,
                        const TBranchFields& fields) {
        return SkippingIsExact(s, in.N, fields, in.FieldStep);
    }
    static void Emplace(std::optional<Sweeper>& sweeper, TLatticeState& s, TCommandPort& window,
                        const TSweepInputs& in, const TBranchFields& fields, Options) {
        sweeper.emplace(s, window, in, fields);
    }
};

// The compact lattice holds only what cannot overflow (the runner checks a bound), so
// every run whose fields could be formed ahead may skip.
template <>
struct TEventEngine<TCompactLattice> {
    using Sweeper = TCompactEventSweeper;
    using Options = TEventBands;
    static std::size_t MinimumSweeps(int n) { return CompactEventMinimumSweeps(n); }
    static bool IsExact(const TCompactLattice&, const TSweepInputs&, const TBranchFields& fields) {
        return fields.Complete;
    }
    static void Emplace(std::optional<Sweeper>& sweeper, TCompactLattice& lattice,
                        TCommandPort& window, const TSweepInputs& in, const TBranchFields& fields,
                        Options bands) {
        sweeper.emplace(lattice, window, in, fields, bands);
    }
};

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "rankset.h"
#include "stepschedule.h"

// The event-driven sweep's schedule and sets of due sites, kept with the lattice from one
// "Run" to the next of the same size, so that a realization does not map and zero them
// afresh (page faults and zeroing were about a twentieth of a run at N = 4000).
struct TEventSweepStore {
    std::optional<TStepSchedule> Schedule;
    std::optional<TRankSet> Current;
    std::optional<TRankSet> Next;
    std::vector<TRankSet> Pending;

    // Room for `sites` sites and `pending` sets beside the two, every site unscheduled
    // and every set empty. May throw std::bad_alloc; what it held is then given back.
    void Prepare(std::size_t sites, std::size_t pending) {
        if (sites != Sites) {
            Release();
            Schedule.emplace(sites);
            Current.emplace(sites);
            Next.emplace(sites);
        } else {
            Schedule->Reset();
            Current->Clear();
            Next->Clear();
            for (TRankSet& set : Pending) {
                set.Clear();
            }
        }
        try {
            while (Pending.size() < pending) {
                Pending.emplace_back(sites);
            }
        } catch (...) {
            Release();
            throw;
        }
        Sites = sites;
    }
    void Release() {
        Sites = 0;
        Schedule.reset();
        Current.reset();
        Next.reset();
        Pending.clear();
        Pending.shrink_to_fit();
    }

private:
    std::size_t Sites = 0;
};

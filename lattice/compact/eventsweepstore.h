// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

#include "rankset.h"
#include "stepschedule.h"

// The event-driven sweep's schedule and its two sets of due sites, kept with the lattice
// from one "Run" to the next of the same size, so that a realization does not map and
// zero them afresh (page faults and zeroing were about a twentieth of a run at N = 4000).
struct TEventSweepStore {
    std::optional<TStepSchedule> Schedule;
    std::optional<TRankSet> Current;
    std::optional<TRankSet> Next;

    // Room for `sites` sites, every site unscheduled and both sets empty. May throw
    // std::bad_alloc; what it held is then given back.
    void Prepare(std::size_t sites) {
        if (sites != Sites) {
            Release();
            try {
                Schedule.emplace(sites);
                Current.emplace(sites);
                Next.emplace(sites);
            } catch (...) {
                Release();
                throw;
            }
        } else {
            Schedule->Reset();
            Current->Clear();
            Next->Clear();
        }
        Sites = sites;
    }
    void Release() {
        Sites = 0;
        Schedule.reset();
        Current.reset();
        Next.reset();
    }

private:
    std::size_t Sites = 0;
};

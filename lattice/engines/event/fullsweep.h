// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "rankset.h"
#include "stepschedule.h"

// The first sweep of a branch in an event-driven engine: every site is visited, in sweep
// order, by visit(rank, i, j), which schedules it afresh; the branch before may have left
// visits for a step after its last, so the sets of due sites start empty, and the
// schedule's tree is rebuilt once all sites are set.
template <typename Visit>
void SweepEverySite(int n, TRankSet& current, TRankSet& next, TStepSchedule& schedule,
                    Visit&& visit) {
    current.Clear();
    next.Clear();
    std::uint32_t rank = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j, ++rank) {
            visit(rank, i, j);
        }
    }
    schedule.RebuildTree();
}

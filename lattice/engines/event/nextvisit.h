// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "fieldsign.h"
#include "rankset.h"
#include "stepschedule.h"
#include "thresholdsearch.h"

// Where a site just visited at `step` is due next: at the next step when it is not
// settled, otherwise at the step where its local field changes sign. The next step's
// visits are kept apart from the later ones: such a site goes into `next`, and the
// schedule gets Never for it, as for a change beyond the branch. Returns the step to
// schedule.
inline std::uint32_t NextVisitStep(TSweepBranch branch, TFieldSign localSign,
                                   const TCrossing& crossing, TFieldSign newLocal,
                                   const TThresholdSearch& search, std::uint32_t step,
                                   std::uint32_t rank, TRankSet& next) {
    const std::uint32_t due = Settled(branch, localSign, newLocal)
                                  ? search.FirstChange(crossing, newLocal, step)
                                  : step + 1;
    if (due == step + 1) {
        next.Insert(rank);
        return TStepSchedule::Never;
    }
    return due >= search.Steps() ? TStepSchedule::Never : due;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "sweepinputs.h"

// The applied fields at which each branch sweeps, formed before the run by the same
// recurrence and the same bounds as the command's loops (sweepsequence.h), so entry k
// is bit for bit the field of the branch's k-th sweep. Within a branch the fields are
// monotone: falling on the descending branch, rising on the ascending one.
struct TBranchFields {
    double InitialField = 0;         // H0 as stored: the field of the initial pass
    std::vector<double> Descending;  // H0, H0 - step, ...
    std::vector<double> Ascending;   // Hmin, Hmin + step, ...
    // False when the recurrence would raise an error (a field beyond the double range)
    // or a branch has more than the limit's steps: the arrays are then incomplete.
    bool Complete = false;

    const std::vector<double>& Of(TSweepBranch branch) const {
        return branch == TSweepBranch::Descending ? Descending : Ascending;
    }
};

// A branch of more steps than this is not held (8 bytes a step); the event-driven
// engine counts steps in 23 bits.
inline constexpr std::size_t MaxHeldBranchSteps = std::size_t{1} << 22;

// Fields of both branches for the inputs; never throws a CommandError (an error the
// command would raise makes the result incomplete). May throw std::bad_alloc.
TBranchFields ComputeBranchFields(const TSweepInputs& in,
                                  std::size_t maxSteps = MaxHeldBranchSteps);

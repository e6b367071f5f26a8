// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "loopfigures.h"
#include "protocoldynamics.h"

// A sequence of applied fields in any order. The lattice starts as the loops start, at
// H0 and relaxed there (the first step of every loop's descending branch), and the field
// then goes to each field in turn: consecutive fields that keep moving one way (or stay)
// form one branch, and the field turns where they stop doing so. A point after every field.
// `poll()` runs after every branch.
template <ProtocolDynamics D, typename Poll>
std::vector<TLoopPoint> RunFieldSequence(D& dynamics, double initialField,
                                         const std::vector<double>& fields, Poll&& poll) {
    dynamics.Begin();
    dynamics.StartBranch(TSweepBranch::Descending, {initialField});
    std::vector<TLoopPoint> points;
    double current = initialField;
    std::size_t next = 0;
    while (next < fields.size()) {
        if (fields[next] == current) {
            points.push_back({current, Magnetization(dynamics)});
            ++next;
            continue;
        }
        const bool down = fields[next] < current;
        std::vector<double> branch{current};
        while (next < fields.size() &&
               (down ? fields[next] <= branch.back() : fields[next] >= branch.back())) {
            branch.push_back(fields[next++]);
        }
        dynamics.StartBranch(down ? TSweepBranch::Descending : TSweepBranch::Ascending, branch);
        for (std::size_t k = 1; k < branch.size(); ++k) {
            dynamics.MoveTo(branch[k]);
            points.push_back({branch[k], Magnetization(dynamics)});
        }
        current = branch.back();
        poll();
    }
    return points;
}

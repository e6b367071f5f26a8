// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "forcdistribution.h"
#include "protocoldynamics.h"

// First-order reversal curves on the descending branch's field grid D[0] = H0, D[1], ...
// (falling): the curve of the reversal field H_r = D[s] starts from the state the
// descending branch reached at D[s] and rises through D[s - 1], ..., D[0] = H0, so that
// every curve is measured on the one grid of the branch's fields and the FORC grid needs
// no interpolation.
//
// The descending branch runs once. At each reversal field its spins are kept (a bit a
// site), the curve runs, and the kept state comes back for the branch to go on: the
// dynamics are deterministic, so every curve is the one a descent from scratch would give,
// whatever the exchange constants (no return-point memory is assumed).
//
// `steps` are distinct steps of `descending`. The grid has the reversal fields rising
// (the deepest first) and the fields D[deepest] .. D[0] rising; cells below a curve's
// first point are NaN. `poll()` runs after every curve and may throw to stop.
template <ProtocolDynamics D, typename Poll>
TForcGrid RunReversalCurves(D& dynamics, const std::vector<double>& descending,
                            std::vector<std::size_t> steps, Poll&& poll) {
    std::sort(steps.begin(), steps.end());
    const std::size_t deepest = steps.back();
    const std::size_t columns = deepest + 1;
    TForcGrid grid;
    for (std::size_t k = steps.size(); k-- > 0;) {
        grid.ReversalFields.push_back(descending[steps[k]]);
    }
    for (std::size_t column = 0; column < columns; ++column) {
        grid.Fields.push_back(descending[deepest - column]);
    }
    grid.Magnetization.assign(steps.size() * columns, std::numeric_limits<double>::quiet_NaN());

    dynamics.Begin();
    dynamics.StartBranch(TSweepBranch::Descending,
                         std::vector<double>(descending.begin(), descending.begin() + columns));
    TSpinBits kept;
    std::size_t curve = 0;  // in the order of the descent: falling H_r
    for (std::size_t step = 0;; ++step) {
        if (step > 0) {
            dynamics.MoveTo(descending[step]);
        }
        if (step != steps[curve]) {
            continue;
        }
        dynamics.Save(kept);
        double* row = grid.Magnetization.data() + (steps.size() - 1 - curve) * columns;
        dynamics.StartBranch(TSweepBranch::Ascending,
                             std::vector<double>(descending.rend() - static_cast<long>(step) - 1,
                                                 descending.rend()));
        row[deepest - step] = Magnetization(dynamics);
        for (std::size_t field = step; field-- > 0;) {
            dynamics.MoveTo(descending[field]);
            row[deepest - field] = Magnetization(dynamics);
        }
        poll();
        if (++curve == steps.size()) {
            return grid;
        }
        dynamics.Restore(kept);
        dynamics.StartBranch(TSweepBranch::Descending,
                             std::vector<double>(descending.begin() + static_cast<long>(step),
                                                 descending.begin() + static_cast<long>(columns)));
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <vector>

#include "protocolcurves.h"
#include "protocoldynamics.h"

// Minor loops on the descending branch's field grid D[0] = H0, D[1], ... (falling): the
// descending branch runs from H0 down to the low field D[low], then the field goes up
// through D[low - 1], ..., D[high] and down again through D[high + 1], ..., D[low],
// `count` times without a reset (the training of minor loops). Each branch has a point at
// every field, its start included, so a loop's down branch starts where its up branch
// ended and the next loop starts where this one ended. `poll()` runs after every loop.
template <ProtocolDynamics D, typename Poll>
std::vector<TMinorLoop> RunMinorLoops(D& dynamics, const std::vector<double>& descending,
                                      std::size_t low, std::size_t high, int count, Poll&& poll) {
    const auto at = [&](std::size_t step) { return descending.begin() + static_cast<long>(step); };
    const std::vector<double> down(at(high), at(low) + 1);
    const std::vector<double> up(down.rbegin(), down.rend());
    const auto branch = [&](TSweepBranch direction, const std::vector<double>& fields) {
        std::vector<TLoopPoint> points;
        dynamics.StartBranch(direction, fields);
        points.push_back({fields.front(), Magnetization(dynamics)});
        for (std::size_t k = 1; k < fields.size(); ++k) {
            dynamics.MoveTo(fields[k]);
            points.push_back({fields[k], Magnetization(dynamics)});
        }
        return points;
    };

    dynamics.Begin();
    dynamics.StartBranch(TSweepBranch::Descending, std::vector<double>(at(0), at(low) + 1));
    for (std::size_t step = 1; step <= low; ++step) {
        dynamics.MoveTo(descending[step]);
    }
    std::vector<TMinorLoop> loops;
    for (int loop = 0; loop < count; ++loop) {
        TMinorLoop minor;
        minor.Up = branch(TSweepBranch::Ascending, up);
        minor.Down = branch(TSweepBranch::Descending, down);
        loops.push_back(std::move(minor));
        poll();
    }
    return loops;
}

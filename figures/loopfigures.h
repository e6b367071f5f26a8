// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>

#include "looppoint.h"

class TLoopTrace;

// The research figures of one loop, formed from its points alone with the textbook
// definitions (docs/physics.md, section 9). A figure is empty where its definition
// gives nothing. Interpolations and sums run at extended precision and are rounded
// once to double.
struct TLoopFigures {
    // The field where the descending branch's magnetization first goes from > 0 to
    // <= 0, interpolated linearly between those two points; a point exactly at 0 is
    // the crossing. Signed.
    std::optional<double> HcDown;
    // The same on the ascending branch, from < 0 to >= 0.
    std::optional<double> HcUp;
    // (HcDown + HcUp) / 2 and (HcUp - HcDown) / 2, where both crossings exist.
    std::optional<double> BiasField;
    std::optional<double> CoerciveField;
    // The magnetization at zero field on each branch, interpolated linearly between the
    // two points around H = 0 (a point exactly at H = 0 gives its own), and their mean.
    std::optional<double> RemanenceDown;
    std::optional<double> RemanenceUp;
    std::optional<double> RemanenceShift;
    // The closed integral of H dM around the loop (descending points, ascending points,
    // back to the first point), by the trapezoid rule: the area the loop encloses,
    // positive when it is run counter-clockwise as a hysteresis loop is. Only when both
    // branches reached their limits.
    std::optional<double> LoopArea;
};

// The descending and the ascending crossing of M = 0, by the rules above.
std::optional<double> DescendingCrossing(std::span<const TLoopPoint> down);
std::optional<double> AscendingCrossing(std::span<const TLoopPoint> up);

// The magnetization at H = 0 of a branch whose fields fall (descending) or rise.
std::optional<double> Remanence(std::span<const TLoopPoint> branch, bool descending);

// The trapezoid closed integral of H dM over both branches; empty when a branch is.
std::optional<double> LoopArea(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up);

// Every figure of the loop. `bothBranchesComplete`: both branches ran to their limits
// (a run stopped midway gives no area).
TLoopFigures ComputeLoopFigures(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up,
                                bool bothBranchesComplete);
// The same of two compact traces, read point by point.
TLoopFigures ComputeLoopFigures(const TLoopTrace& down, const TLoopTrace& up,
                                bool bothBranchesComplete);

// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>

#include "loopfigures.h"

// The figures of one minor loop: its up branch from the low field HA to the high field HB
// and its down branch back to HA, as the literature of minor loops defines them. The
// loop's middle is the magnetization halfway between the bottom (the up branch's start)
// and the top (its end), M_mid = (M_bottom + M_top) / 2. Interpolations and sums run at
// extended precision and are rounded once to double; a figure is empty where its
// definition gives nothing.
struct TMinorLoopFigures {
    // Where the up branch first goes from below M_mid to at or above it, and the down
    // branch from above to at or below it, each interpolated linearly between those two
    // points (a point exactly at M_mid is the crossing).
    std::optional<double> CrossingUp;
    std::optional<double> CrossingDown;
    // The loop's centre and half-width along the field: (up + down) / 2 and (up - down) / 2.
    std::optional<double> BiasField;
    std::optional<double> CoerciveField;
    // The closed integral of H dM around the loop by the trapezoid rule (down branch, up
    // branch, back to the down branch's start), positive for a hysteresis loop.
    std::optional<double> Area;
    // The change of the magnetization at HA over the loop, its end minus its start: the
    // drift from one minor loop to the next (zero once the loops repeat).
    std::optional<double> Drift;
};

TMinorLoopFigures ComputeMinorLoopFigures(std::span<const TLoopPoint> up,
                                          std::span<const TLoopPoint> down);

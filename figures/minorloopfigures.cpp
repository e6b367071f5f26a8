// SPDX-License-Identifier: MIT
#include "minorloopfigures.h"

#include <cstddef>

namespace {

// The field of the first step of the branch that reaches the level, moving the way
// `rising` says, interpolated linearly within that step.
std::optional<double> LevelCrossing(std::span<const TLoopPoint> branch, long double level,
                                    bool rising) {
    // Each pass looks at one step between neighbouring points, so a branch of a single point has
    // no step and gives nothing.
    for (std::size_t k = 1; k < branch.size(); ++k) {
        const long double before = branch[k - 1].Magnetization, after = branch[k].Magnetization;
        // The starting side is strict: a branch that begins exactly at the level has not crossed
        // it there, and a flat branch lying on the level yields no crossing.
        const bool crossed =
            rising ? before < level && after >= level : before > level && after <= level;
        if (!crossed) {
            continue;
        }
        // A point on the level returns its own field as stored, with no interpolation arithmetic
        // that could round it.
        if (after == level) {
            return branch[k].Field;
        }
        // The divisor cannot be zero, since the two points lie strictly on opposite sides of the
        // level here. With magnetizations -0.25 and 0.75, level 0 and fields 10 and 14, the share
        // is 0.25 and the crossing 11.
        const long double share = (level - before) / (after - before);
        return static_cast<double>(
            branch[k - 1].Field +
            (static_cast<long double>(branch[k].Field) - branch[k - 1].Field) * share);
    }
    return std::nullopt;
}

}  // namespace

TMinorLoopFigures ComputeMinorLoopFigures(std::span<const TLoopPoint> up,
                                          std::span<const TLoopPoint> down) {
    TMinorLoopFigures figures;
    // front() and back() below need a point in each branch, so an empty one leaves all the figures
    // empty.
    if (up.empty() || down.empty()) {
        return figures;
    }
    // The level comes from the up branch alone, and both crossings are measured against it.
    const long double middle =
        (static_cast<long double>(up.front().Magnetization) + up.back().Magnetization) / 2.0L;
    figures.CrossingUp = LevelCrossing(up, middle, true);
    figures.CrossingDown = LevelCrossing(down, middle, false);
    if (figures.CrossingUp && figures.CrossingDown) {
        // Crossings at 3 (up) and -1 (down) give a bias of 1 and a half-width of 2.
        const long double upField = *figures.CrossingUp, downField = *figures.CrossingDown;
        figures.BiasField = static_cast<double>((upField + downField) / 2.0L);
        figures.CoerciveField = static_cast<double>((upField - downField) / 2.0L);
    }
    // LoopArea takes the descending branch first, the reverse of this function's own parameter
    // order; swapping them would change the path integrated.
    figures.Area = LoopArea(down, up);
    figures.Drift = static_cast<double>(static_cast<long double>(down.back().Magnetization) -
                                        up.front().Magnetization);
    return figures;
}

// SPDX-License-Identifier: MIT
#include "loopfigures.h"

#include <iterator>

#include "looptrace.h"

namespace {

// The field where the magnetization, linear between points a and b, is zero.
double FieldAtZeroMagnetization(const TLoopPoint& a, const TLoopPoint& b) {
    const long double ma = a.Magnetization;
    // The callers pass a and b with strictly opposite signs of M, so the divisor is never zero and
    // the share lies between 0 and 1. With M = 0.2 at H = -10 and M = -0.6 at H = -20 the share is
    // 0.2 / 0.8 = 0.25 and the result -12.5.
    const long double share = ma / (ma - static_cast<long double>(b.Magnetization));
    return static_cast<double>(a.Field + (static_cast<long double>(b.Field) - a.Field) * share);
}

// The magnetization where the field, linear between points a and b, is zero.
double MagnetizationAtZeroField(const TLoopPoint& a, const TLoopPoint& b) {
    const long double ha = a.Field;
    // Needs fields of strictly opposite sign, which RemanenceOf checks before it calls.
    const long double share = ha / (ha - static_cast<long double>(b.Field));
    return static_cast<double>(
        a.Magnetization + (static_cast<long double>(b.Magnetization) - a.Magnetization) * share);
}

// Takes the sum in extended precision so that the result is rounded to double only once.
double Half(long double sum) {
    return static_cast<double>(sum / 2.0L);
}

// The figures walk a branch once, from its first point to its last, so that a compact
// trace is read without being expanded.
template <typename Points>
std::optional<double> DescendingCrossingOf(const Points& down) {
    auto point = down.begin();
    if (point == down.end()) {
        return std::nullopt;
    }
    // The condition advances the iterator before each pass, so the body starts at the second point
    // and a one-point branch gives no crossing.
    for (TLoopPoint previous = *point; ++point != down.end();) {
        const TLoopPoint now = *point;
        // The first fall from above zero wins and later ones are not looked at. A point exactly at
        // zero gives its own field, without interpolation.
        if (previous.Magnetization > 0.0 && now.Magnetization <= 0.0) {
            return now.Magnetization == 0.0 ? now.Field : FieldAtZeroMagnetization(previous, now);
        }
        previous = now;
    }
    return std::nullopt;
}

template <typename Points>
std::optional<double> AscendingCrossingOf(const Points& up) {
    auto point = up.begin();
    if (point == up.end()) {
        return std::nullopt;
    }
    for (TLoopPoint previous = *point; ++point != up.end();) {
        const TLoopPoint now = *point;
        // Mirror of the descending test: M must rise from strictly below zero, so a branch that
        // starts at or above zero gives nothing until it has been negative.
        if (previous.Magnetization < 0.0 && now.Magnetization >= 0.0) {
            return now.Magnetization == 0.0 ? now.Field : FieldAtZeroMagnetization(previous, now);
        }
        previous = now;
    }
    return std::nullopt;
}

template <typename Points>
std::optional<double> RemanenceOf(const Points& branch, bool descending) {
    std::optional<TLoopPoint> previous;
    for (const TLoopPoint now : branch) {
        // Tested before any pair exists, so a branch whose first point is at zero field still has
        // a remanence.
        if (now.Field == 0.0) {
            return now.Magnetization;
        }
        if (previous) {
            const double before = previous->Field;
            // Only a sign change in the branch's own direction counts.
            if (descending ? (before > 0.0 && now.Field < 0.0)
                           : (before < 0.0 && now.Field > 0.0)) {
                return MagnetizationAtZeroField(*previous, now);
            }
        }
        previous = now;
    }
    return std::nullopt;
}

template <typename Points>
std::optional<double> LoopAreaOf(const Points& down, const Points& up) {
    if (down.empty() || up.empty()) {
        return std::nullopt;
    }
    long double area = 0.0L;
    const TLoopPoint first = *down.begin();
    TLoopPoint previous = first;
    const auto add = [&](const TLoopPoint& point) {
        // Trapezoid rule for the integral of H dM along one edge, positive for a loop run
        // counterclockwise in the (H, M) plane. The square (1, 1), (-1, 1), (-1, -1), (1, -1)
        // gives 2 from its left edge, 2 from its right edge and 0 from the others: area 4.
        area += (static_cast<long double>(previous.Field) + point.Field) *
                (static_cast<long double>(point.Magnetization) - previous.Magnetization) / 2.0L;
        previous = point;
    };
    for (auto point = std::next(down.begin()); point != down.end(); ++point) {
        add(*point);
    }
    // The first step here also adds the edge from the end of the descending branch to the start of
    // the ascending one.
    for (const TLoopPoint point : up) {
        add(point);
    }
    // Closes the polygon; without this edge the sum would depend on where H = 0 lies.
    add(first);
    return static_cast<double>(area);
}

template <typename Points>
TLoopFigures ComputeLoopFiguresOf(const Points& down, const Points& up, bool bothBranchesComplete) {
    TLoopFigures figures;
    figures.HcDown = DescendingCrossingOf(down);
    figures.HcUp = AscendingCrossingOf(up);
    // Both crossings are needed: -12 and 8 give a bias field of -2 and a coercive field of 10.
    if (figures.HcDown && figures.HcUp) {
        figures.BiasField = Half(static_cast<long double>(*figures.HcDown) + *figures.HcUp);
        figures.CoerciveField = Half(static_cast<long double>(*figures.HcUp) - *figures.HcDown);
    }
    figures.RemanenceDown = RemanenceOf(down, true);
    figures.RemanenceUp = RemanenceOf(up, false);
    if (figures.RemanenceDown && figures.RemanenceUp) {
        figures.RemanenceShift =
            Half(static_cast<long double>(*figures.RemanenceDown) + *figures.RemanenceUp);
    }
    // The closing edges would cut across an unfinished loop, so the area stays empty until both
    // branches are complete.
    if (bothBranchesComplete) {
        figures.LoopArea = LoopAreaOf(down, up);
    }
    return figures;
}

}  // namespace

std::optional<double> DescendingCrossing(std::span<const TLoopPoint> down) {
    return DescendingCrossingOf(down);
}

std::optional<double> AscendingCrossing(std::span<const TLoopPoint> up) {
    return AscendingCrossingOf(up);
}

std::optional<double> Remanence(std::span<const TLoopPoint> branch, bool descending) {
    return RemanenceOf(branch, descending);
}

std::optional<double> LoopArea(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up) {
    return LoopAreaOf(down, up);
}

TLoopFigures ComputeLoopFigures(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up,
                                bool bothBranchesComplete) {
    return ComputeLoopFiguresOf(down, up, bothBranchesComplete);
}

TLoopFigures ComputeLoopFigures(const TLoopTrace& down, const TLoopTrace& up,
                                bool bothBranchesComplete) {
    return ComputeLoopFiguresOf(down, up, bothBranchesComplete);
}

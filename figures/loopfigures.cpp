// SPDX-License-Identifier: MIT
#include "loopfigures.h"

namespace {

// The field where the magnetization, linear between points a and b, is zero.
double FieldAtZeroMagnetization(const TLoopPoint& a, const TLoopPoint& b) {
    const long double ma = a.Magnetization;
    const long double share = ma / (ma - static_cast<long double>(b.Magnetization));
    return static_cast<double>(a.Field + (static_cast<long double>(b.Field) - a.Field) * share);
}

// The magnetization where the field, linear between points a and b, is zero.
double MagnetizationAtZeroField(const TLoopPoint& a, const TLoopPoint& b) {
    const long double ha = a.Field;
    const long double share = ha / (ha - static_cast<long double>(b.Field));
    return static_cast<double>(a.Magnetization +
                               (static_cast<long double>(b.Magnetization) - a.Magnetization) *
                                   share);
}

double Half(long double sum) {
    return static_cast<double>(sum / 2.0L);
}

}  // namespace

std::optional<double> DescendingCrossing(std::span<const TLoopPoint> down) {
    for (std::size_t k = 1; k < down.size(); ++k) {
        if (down[k - 1].Magnetization > 0.0 && down[k].Magnetization <= 0.0) {
            return down[k].Magnetization == 0.0 ? down[k].Field
                                                : FieldAtZeroMagnetization(down[k - 1], down[k]);
        }
    }
    return std::nullopt;
}

std::optional<double> AscendingCrossing(std::span<const TLoopPoint> up) {
    for (std::size_t k = 1; k < up.size(); ++k) {
        if (up[k - 1].Magnetization < 0.0 && up[k].Magnetization >= 0.0) {
            return up[k].Magnetization == 0.0 ? up[k].Field
                                              : FieldAtZeroMagnetization(up[k - 1], up[k]);
        }
    }
    return std::nullopt;
}

std::optional<double> Remanence(std::span<const TLoopPoint> branch, bool descending) {
    for (std::size_t k = 0; k < branch.size(); ++k) {
        if (branch[k].Field == 0.0) {
            return branch[k].Magnetization;
        }
        if (k > 0) {
            const double before = branch[k - 1].Field;
            const double now = branch[k].Field;
            if (descending ? (before > 0.0 && now < 0.0) : (before < 0.0 && now > 0.0)) {
                return MagnetizationAtZeroField(branch[k - 1], branch[k]);
            }
        }
    }
    return std::nullopt;
}

std::optional<double> LoopArea(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up) {
    if (down.empty() || up.empty()) {
        return std::nullopt;
    }
    long double area = 0.0L;
    const TLoopPoint* previous = &down.front();
    const auto add = [&](const TLoopPoint& point) {
        area += (static_cast<long double>(previous->Field) + point.Field) *
                (static_cast<long double>(point.Magnetization) - previous->Magnetization) / 2.0L;
        previous = &point;
    };
    for (std::size_t k = 1; k < down.size(); ++k) {
        add(down[k]);
    }
    for (const TLoopPoint& point : up) {
        add(point);
    }
    add(down.front());
    return static_cast<double>(area);
}

TLoopFigures ComputeLoopFigures(std::span<const TLoopPoint> down, std::span<const TLoopPoint> up,
                                bool bothBranchesComplete) {
    TLoopFigures figures;
    figures.HcDown = DescendingCrossing(down);
    figures.HcUp = AscendingCrossing(up);
    if (figures.HcDown && figures.HcUp) {
        figures.BiasField = Half(static_cast<long double>(*figures.HcDown) + *figures.HcUp);
        figures.CoerciveField = Half(static_cast<long double>(*figures.HcUp) - *figures.HcDown);
    }
    figures.RemanenceDown = Remanence(down, true);
    figures.RemanenceUp = Remanence(up, false);
    if (figures.RemanenceDown && figures.RemanenceUp) {
        figures.RemanenceShift =
            Half(static_cast<long double>(*figures.RemanenceDown) + *figures.RemanenceUp);
    }
    if (bothBranchesComplete) {
        figures.LoopArea = LoopArea(down, up);
    }
    return figures;
}

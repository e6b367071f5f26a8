// SPDX-License-Identifier: MIT
#include "forcfigures.h"

#include <cmath>
#include <cstddef>

namespace {

struct TPeak {
    std::size_t Row = 0;
    std::size_t Column = 0;
    double Rho = 0;
};

// The first grid point of the largest rho, if any rho is positive.
std::optional<TPeak> FindPeak(const TForcGrid& grid, const std::vector<double>& rho) {
    std::optional<TPeak> peak;
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        for (std::size_t l = 0; l < grid.Columns(); ++l) {
            const double value = rho[k * grid.Columns() + l];
            if (value > (peak ? peak->Rho : 0.0)) {
                peak = TPeak{k, l, value};
            }
        }
    }
    return peak;
}

// Rho on curve k at the fractional column y, linear between the two columns around it;
// NaN outside the grid or next to an undefined point.
long double RhoOnCurve(const TForcGrid& grid, const std::vector<double>& rho, std::size_t k,
                       long double y) {
    const long double below = std::floor(y);
    if (below < 0.0L || below > static_cast<long double>(grid.Columns() - 1)) {
        return NAN;
    }
    const auto l = static_cast<std::size_t>(below);
    const long double share = y - below;
    const long double low = rho[k * grid.Columns() + l];
    if (share == 0.0L) {
        return low;
    }
    if (l + 1 == grid.Columns()) {
        return NAN;
    }
    return low + (static_cast<long double>(rho[k * grid.Columns() + l + 1]) - low) * share;
}

// How far along H_u from the peak the profile falls below half the peak, going to
// higher (direction +1) or lower (-1) reversal fields; empty when it never does.
std::optional<long double> HalfMaximumReach(const TForcGrid& grid, const std::vector<double>& rho,
                                            const TPeak& peak, int direction) {
    // Along H_u at fixed H_c both fields move by the same amount: one reversal step
    // moves the field by this many field steps.
    const long double columnsPerRow = ForcStep(grid.ReversalFields) / ForcStep(grid.Fields);
    const long double half = static_cast<long double>(peak.Rho) / 2.0L;
    long double previous = peak.Rho;
    for (long long j = 1;; ++j) {
        const long long k = static_cast<long long>(peak.Row) + direction * j;
        if (k < 0 || k >= static_cast<long long>(grid.Rows())) {
            return std::nullopt;
        }
        const long double y = static_cast<long double>(peak.Column) +
                              static_cast<long double>(direction * j) * columnsPerRow;
        const long double value = RhoOnCurve(grid, rho, static_cast<std::size_t>(k), y);
        if (std::isnan(value)) {
            return std::nullopt;
        }
        if (value < half) {
            const long double share = (previous - half) / (previous - value);
            return (static_cast<long double>(j - 1) + share) * ForcStep(grid.ReversalFields);
        }
        previous = value;
    }
}

}  // namespace

TForcFigures ComputeForcFigures(const TForcGrid& grid, const std::vector<double>& rho) {
    TForcFigures figures;
    const std::optional<TPeak> peak = FindPeak(grid, rho);
    if (!peak) {
        return figures;
    }
    const double peakReversal = grid.ReversalFields[peak->Row];
    const double peakField = grid.Fields[peak->Column];
    figures.PeakHc = ForcCoercivity(peakReversal, peakField);
    figures.PeakHu = ForcBias(peakReversal, peakField);
    figures.PeakRho = peak->Rho;

    const std::optional<long double> up = HalfMaximumReach(grid, rho, *peak, +1);
    const std::optional<long double> down = HalfMaximumReach(grid, rho, *peak, -1);
    if (up && down) {
        figures.HuWidth = static_cast<double>(*up + *down);
    }

    const long double threshold = static_cast<long double>(ForcCentreFraction) * peak->Rho;
    long double mass = 0.0L, hc = 0.0L, hu = 0.0L;
    for (std::size_t k = 0; k < grid.Rows(); ++k) {
        for (std::size_t l = 0; l < grid.Columns(); ++l) {
            const long double value = rho[k * grid.Columns() + l];
            if (value >= threshold) {
                const long double reversal = grid.ReversalFields[k], field = grid.Fields[l];
                mass += value;
                hc += value * (field - reversal) / 2.0L;
                hu += value * (field + reversal) / 2.0L;
            }
        }
    }
    figures.CentreHc = static_cast<double>(hc / mass);
    figures.CentreHu = static_cast<double>(hu / mass);
    return figures;
}

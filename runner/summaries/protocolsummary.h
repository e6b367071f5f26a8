// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <array>
#include <vector>

#include "forcfigures.h"
#include "headlessport.h"
#include "statistics.h"

// The reversal curves averaged over the realizations: every realization measures the same
// grid, so each cell's magnetization is averaged on its own (statistics.h). The grid's
// magnetization holds the means, NaN below each curve's first point.
struct TMeanReversalCurves {
    TForcGrid Grid;
    std::vector<TMeanAndError> Cells;  // in the grid's layout
};
TMeanReversalCurves MeanReversalCurves(std::span<const TRealizationResult> results);

// The FORC distribution of the mean curves and its figures.
struct TForcSummary {
    TMeanReversalCurves Mean;
    std::vector<double> Rho;  // ForcDistribution of the mean curves
    TForcFigures Figures;
};
TForcSummary SummarizeReversalCurves(std::span<const TRealizationResult> results, int smoothing);

// The same figures of each realization's own distribution, over the realizations (in
// ForcFigureKeys order): their spread is the error of the mean curves' figures.
inline constexpr std::array<const char*, 6> ForcFigureKeys{"peak_hc",  "peak_hu",   "peak_rho",
                                                           "hu_width", "centre_hc", "centre_hu"};
std::array<TMeanAndError, 6> RealizationForcFigures(std::span<const TRealizationResult> results,
                                                    int smoothing);

// The figures of minor loop k (minorloopfigures.h) over the realizations, per loop.
inline constexpr std::array<const char*, 4> MinorFigureKeys{"bias_field", "coercive_field", "area",
                                                            "drift"};
using TMinorLoopSummary = std::array<TMeanAndError, 4>;  // in MinorFigureKeys order
std::vector<TMinorLoopSummary> SummarizeMinorLoops(std::span<const TRealizationResult> results);

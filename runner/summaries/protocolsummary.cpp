// SPDX-License-Identifier: MIT
#include "protocolsummary.h"

#include <cmath>
#include <limits>

#include "minorloopfigures.h"

namespace {

// Reduces the reversal curves and minor loops of many realizations to means and standard errors.
// FORC figures are computed by two routes: once from the averaged grid, and once per realization
// before averaging. The first realization sets the grid layout and the number of minor loops, so
// all results must share them. Values are matched to their key names by position alone, so this
// order must change together with ForcFigureKeys.
std::array<std::optional<double>, 6> FigureValues(const TForcFigures& figures) {
    return {figures.PeakHc,  figures.PeakHu,   figures.PeakRho,
            figures.HuWidth, figures.CentreHc, figures.CentreHu};
}

}  // namespace

TMeanReversalCurves MeanReversalCurves(std::span<const TRealizationResult> results) {
    TMeanReversalCurves mean;
    if (results.empty()) {
        return mean;
    }
    const TForcGrid& first = results.front().Protocols.Forc;
    mean.Grid.ReversalFields = first.ReversalFields;
    mean.Grid.Fields = first.Fields;
    // Cells skipped below keep this NaN, and their entry in Cells keeps a Count of 0.
    mean.Grid.Magnetization.assign(first.Magnetization.size(),
                                   std::numeric_limits<double>::quiet_NaN());
    mean.Cells.resize(first.Magnetization.size());
    std::vector<double> values(results.size());
    for (std::size_t cell = 0; cell < first.Magnetization.size(); ++cell) {
        // The first realization's NaN cells decide for all. A NaN that another realization has in
        // a measured cell is not skipped and turns that cell's mean into NaN.
        if (std::isnan(first.Magnetization[cell])) {
            continue;
        }
        for (std::size_t r = 0; r < results.size(); ++r) {
            values[r] = results[r].Protocols.Forc.Magnetization[cell];
        }
        mean.Cells[cell] = MeanAndError(values);
        // The mean is present here because results is not empty and every plain double counts as
        // defined.
        mean.Grid.Magnetization[cell] = *mean.Cells[cell].Mean;
    }
    return mean;
}

TForcSummary SummarizeReversalCurves(std::span<const TRealizationResult> results,
                                     int smoothing) {
    TForcSummary summary;
    summary.Mean = MeanReversalCurves(results);
    summary.Rho = ForcDistribution(summary.Mean.Grid, smoothing);
    summary.Figures = ComputeForcFigures(summary.Mean.Grid, summary.Rho);
    return summary;
}

std::array<TMeanAndError, 6> RealizationForcFigures(std::span<const TRealizationResult> results,
                                                    int smoothing) {
    std::array<std::vector<std::optional<double>>, 6> each;
    for (const TRealizationResult& result : results) {
        const TForcGrid& grid = result.Protocols.Forc;
        // The distribution is formed anew from each realization's own grid. The peak of an
        // averaged curve is generally not the average of the peaks, so these means can differ from
        // the figures in TForcSummary.
        const auto values =
            FigureValues(ComputeForcFigures(grid, ForcDistribution(grid, smoothing)));
        for (std::size_t f = 0; f < values.size(); ++f) {
            // An empty figure is still pushed; MeanAndError leaves it out, so the six counts can
            // differ.
            each[f].push_back(values[f]);
        }
    }
    std::array<TMeanAndError, 6> figures;
    for (std::size_t f = 0; f < each.size(); ++f) {
        figures[f] = MeanAndError(each[f]);
    }
    return figures;
}

std::vector<TMinorLoopSummary> SummarizeMinorLoops(std::span<const TRealizationResult> results) {
    std::vector<TMinorLoopSummary> loops;
    if (results.empty()) {
        return loops;
    }
    for (std::size_t loop = 0; loop < results.front().Protocols.Minor.size(); ++loop) {
        std::array<std::vector<std::optional<double>>, 4> each;
        for (const TRealizationResult& result : results) {
            // Unchecked index: each realization needs at least as many minor loops as the first.
            const TMinorLoop& minor = result.Protocols.Minor[loop];
            const TMinorLoopFigures figures = ComputeMinorLoopFigures(minor.Up, minor.Down);
            // The slots 0 to 3 follow MinorFigureKeys.
            each[0].push_back(figures.BiasField);
            each[1].push_back(figures.CoerciveField);
            each[2].push_back(figures.Area);
            each[3].push_back(figures.Drift);
        }
        TMinorLoopSummary summary;
        for (std::size_t f = 0; f < each.size(); ++f) {
            summary[f] = MeanAndError(each[f]);
        }
        loops.push_back(summary);
    }
    return loops;
}

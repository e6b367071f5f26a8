// SPDX-License-Identifier: MIT
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

#include "avalanchesummary.h"
#include "inmemorystudy.h"
#include "studysummary.h"

// A finished in-memory run: every unit's result in unit order, and the tables the Python
// package makes DataFrames of, as dictionaries of NumPy columns (branch 0 down, 1 up;
// NaN for a figure a realization does not define). Points that failed have no rows.
class TStudyResults {
public:
    TStudyResults(std::shared_ptr<const TInMemoryStudy> study, TInMemoryStudy::TOutcome outcome);

    // The runner's message per point, empty for a point that did not fail.
    const TPointFailures& FailedPoints() const { return Outcome.FailedPoints; }

    // realization, seed, loop, branch, step, field, magnetization of every loop point.
    pybind11::dict Loops() const;
    // realization, seed, loop and every window and research figure of every loop.
    pybind11::dict Figures() const;
    // branch, step, field, mean_magnetization, standard_error of every point's mean loop.
    pybind11::dict MeanLoops() const;
    // realization, seed, loop, branch, field, size, duration, spans of every avalanche kept.
    pybind11::dict Avalanches() const;
    // point, branch, size_min, size_max, count, density of every point's avalanche sizes.
    pybind11::dict AvalancheSizes() const;
    // point, branch, duration_min, duration_max, count, density: the durations in the bins
    // of the sizes; no rows unless every avalanche was kept.
    pybind11::dict AvalancheDurations() const;

    // The field protocols' points, as forc.csv, minor.csv and sequence.csv hold them:
    // point, realization, seed, hr, h, magnetization of every measured reversal-curve cell;
    // point, realization, seed, loop, branch, step, field, magnetization of every minor-loop
    // point; point, realization, seed, step, field, magnetization after every field of a
    // sequence.
    pybind11::dict ReversalCurves() const;
    pybind11::dict MinorLoops() const;
    pybind11::dict Sequence() const;
    // A point's mean reversal curves and their FORC distribution on the (H_r, H) grid:
    // hr, h (1-D), magnetization, standard_error and rho (2-D, NaN where undefined), and the
    // smoothing factor; an empty dictionary without reversal curves.
    pybind11::dict ForcDistribution(std::size_t point) const;

    // What the runner writes: a point's summary.json, a scan's own summary.json, and the
    // table it prints.
    std::string SummaryJson(std::size_t point) const;
    std::string ScanSummaryJson() const;
    std::string Table() const;

private:
    std::vector<TRealizationResult> PointResults(std::size_t point) const;
    // Calls add(unit, result) for every unit of the points that did not fail, in unit order.
    template <typename Add>
    void ForEachUnit(Add&& add) const;
    // Calls add(unit, loop, result) for every loop of every unit of the points that did not
    // fail, in unit order.
    template <typename Add>
    void ForEachLoop(Add&& add) const;
    // The histogram `bins` of every adiabatic point's avalanches, its bounds named
    // NAME_min and NAME_max.
    pybind11::dict AvalancheHistogram(std::vector<TAvalancheBin> TAvalancheSummary::*bins,
                                      const std::string& name) const;
    bool Failed(std::size_t point) const { return PointFailed(Outcome.FailedPoints, point); }

    std::shared_ptr<const TInMemoryStudy> Study;
    TInMemoryStudy::TOutcome Outcome;
    std::vector<TStudySummary> Summaries;  // per point; empty for a failed one
};

// SPDX-License-Identifier: MIT
#include "resultarrays.h"

#include <cmath>
#include <limits>

#include "avalanchesummary.h"
#include "numpycolumn.h"
#include "outputfiles.h"
#include "realizationcolumns.h"

namespace py = pybind11;

// Summarizes a finished run once, then answers calls by walking the stored outcome and packing
// what it finds into columns. MeanLoops and SummaryJson read the summaries made here, while the
// other tables go back to the units' results. The realizations of a point lie side by side in
// those results, and PointResults relies on that to cut a point out. A table method appends one
// value per row to each of its vectors, which keeps the columns equally long, then hands the
// vectors to NumPy, so a returned table does not point into the outcome.
TStudyResults::TStudyResults(std::shared_ptr<const TInMemoryStudy> study,
                             TInMemoryStudy::TOutcome outcome)
    : Study(std::move(study)), Outcome(std::move(outcome)) {
    // Read the member, not the parameter: `outcome` has been moved from by now. Failed and
    // PointResults below also need the member to be filled already.
    const TScanJob& job = Outcome.Job;
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        // A failed point gets an empty summary instead of being skipped, so that Summaries[point]
        // keeps matching the point's number.
        Summaries.push_back(Failed(point) ? TStudySummary{}
                                          : Summarize(job.PointStudy(point), PointResults(point)));
    }
}

// Returns copies of one point's results, in realization order. With 4 realizations per point,
// point 2 takes units 8 to 11.
std::vector<TRealizationResult> TStudyResults::PointResults(std::size_t point) const {
    const long long realizations = Outcome.Job.Realizations;
    const auto first = Outcome.Results.begin() + static_cast<long long>(point) * realizations;
    return std::vector<TRealizationResult>(first, first + realizations);
}

// The template's body is visible in this source file alone, so only code here can instantiate it;
// python/protocolarrays.cpp writes the same walk out by hand.
template <typename Add>
void TStudyResults::ForEachUnit(Add&& add) const {
    const TScanJob& job = Outcome.Job;
    for (long long unit = 0; unit < job.UnitCount(); ++unit) {
        if (!Failed(job.PointOf(unit))) {
            add(unit, Outcome.Results[static_cast<std::size_t>(unit)]);
        }
    }
}

// Numbers a unit's loops from 0: the result itself is loop 0, and LaterLoops[0] is passed on as
// loop 1. A unit without later loops gives exactly one call.
template <typename Add>
void TStudyResults::ForEachLoop(Add&& add) const {
    ForEachUnit([&](long long unit, const TRealizationResult& result) {
        add(unit, 0, result);
        for (std::size_t later = 0; later < result.LaterLoops.size(); ++later) {
            add(unit, static_cast<int>(later) + 1, result.LaterLoops[later]);
        }
    });
}

// One row per loop point, ordered by unit, loop, branch and step.
py::dict TStudyResults::Loops() const {
    TRealizationColumns rows;
    std::vector<std::int64_t> steps;
    std::vector<double> fields, magnetizations;
    ForEachLoop([&](long long unit, int loop, const TRealizationResult& result) {
        // Falling branch first, then rising, the reverse of the order in MinorLoops.
        for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
            const auto& points = branch == TSweepBranch::Descending ? result.Down : result.Up;
            // Declared inside the branch loop, so the steps start again at 0 on each branch.
            std::int64_t step = 0;
            for (const TLoopSample point : points) {
                rows.Add(Outcome.Job, unit, loop);
                // Add leaves Branch alone, so it has to be appended here for every row.
                rows.Branch.push_back(BranchIndex(branch));
                steps.push_back(step++);
                fields.push_back(point.Field);
                magnetizations.push_back(point.Magnetization);
            }
        }
    });
    // Table() does not export Branch either, so it is taken out and added as a column below.
    std::vector<std::int8_t> branches = std::move(rows.Branch);
    py::dict table = rows.Table();
    table["branch"] = Column(std::move(branches));
    table["step"] = Column(std::move(steps));
    table["field"] = Column(std::move(fields));
    table["magnetization"] = Column(std::move(magnetizations));
    return table;
}

// One row per loop and one column per figure, in contrast to the row per point of Loops.
py::dict TStudyResults::Figures() const {
    TRealizationColumns rows;
    // The outer index is the figure and the inner one the row: window[f] becomes a whole column.
    std::vector<std::vector<double>> window(FigureCount), research(ResearchFigureCount);
    ForEachLoop([&](long long unit, int loop, const TRealizationResult& result) {
        rows.Add(Outcome.Job, unit, loop);
        for (int f = 0; f < FigureCount; ++f) {
            // An undefined figure is stored as NaN rather than left out, or the later rows of this
            // column would slip against the others.
            window[f].push_back(OrNaN(result.Figures[f]));
        }
        for (int f = 0; f < ResearchFigureCount; ++f) {
            research[f].push_back(OrNaN(result.Research[static_cast<std::size_t>(f)]));
        }
    });
    py::dict table = rows.Table();
    for (int f = 0; f < FigureCount; ++f) {
        // Both groups of figures share one dictionary with the columns of rows.Table(), so their
        // keys must all differ: a repeated key would replace the earlier column.
        table[FigureNames[f].Key] = Column(std::move(window[f]));
    }
    for (int f = 0; f < ResearchFigureCount; ++f) {
        table[ResearchFigureKeys[static_cast<std::size_t>(f)]] = Column(std::move(research[f]));
    }
    return table;
}

py::dict TStudyResults::MeanLoops() const {
    std::vector<std::int64_t> points, steps;
    std::vector<std::int8_t> branches;
    std::vector<double> fields, means, errors;
    for (std::size_t point = 0; point < Summaries.size(); ++point) {
        // A failed point's summary has no mean loop, so it adds no rows and needs no test here.
        for (const TMeanLoopPoint& mean : Summaries[point].MeanLoop) {
            points.push_back(static_cast<std::int64_t>(point));
            // The same codes as BranchIndex, formed from a flag instead of a TSweepBranch.
            branches.push_back(mean.Ascending ? 1 : 0);
            steps.push_back(mean.Step);
            fields.push_back(mean.Field);
            means.push_back(OrNaN(mean.Magnetization.Mean));
            errors.push_back(OrNaN(mean.Magnetization.StandardError));
        }
    }
    py::dict table;
    table["point"] = Column(std::move(points));
    table["branch"] = Column(std::move(branches));
    table["step"] = Column(std::move(steps));
    table["field"] = Column(std::move(fields));
    table["mean_magnetization"] = Column(std::move(means));
    table["standard_error"] = Column(std::move(errors));
    return table;
}

py::dict TStudyResults::Avalanches() const {
    TRealizationColumns rows;
    std::vector<double> fields;
    std::vector<std::int64_t> sizes;
    std::vector<std::int32_t> durations;
    std::vector<std::int8_t> spans;
    const TScanJob& job = Outcome.Job;
    // Walks units rather than loops: each avalanche carries its own loop number, which fills the
    // loop column below.
    for (long long unit = 0; unit < job.UnitCount(); ++unit) {
        if (Failed(job.PointOf(unit))) {
            continue;
        }
        // Every loop's avalanches are kept with the first loop's result.
        for (const TAvalanche& avalanche :
             Outcome.Results[static_cast<std::size_t>(unit)].Avalanches) {
            rows.Add(job, unit, avalanche.Loop);
            rows.Branch.push_back(BranchIndex(avalanche.Branch));
            fields.push_back(avalanche.Field);
            sizes.push_back(avalanche.Size);
            durations.push_back(avalanche.Shape.Duration);
            spans.push_back(avalanche.Shape.Spans ? 1 : 0);
        }
    }
    std::vector<std::int8_t> branches = std::move(rows.Branch);
    py::dict table = rows.Table();
    table["branch"] = Column(std::move(branches));
    table["field"] = Column(std::move(fields));
    table["size"] = Column(std::move(sizes));
    table["duration"] = Column(std::move(durations));
    table["spans"] = Column(std::move(spans));
    return table;
}

// The member pointer picks which list of bins the shared method reads, and the name becomes the
// prefix of the two bound columns.
py::dict TStudyResults::AvalancheSizes() const {
    return AvalancheHistogram(&TAvalancheSummary::Bins, "size");
}

py::dict TStudyResults::AvalancheDurations() const {
    // The durations' bins stay empty unless every avalanche was kept.
    return AvalancheHistogram(&TAvalancheSummary::DurationBins, "duration");
}

py::dict TStudyResults::AvalancheHistogram(std::vector<TAvalancheBin> TAvalancheSummary::*bins,
                                           const std::string& name) const {
    std::vector<std::int64_t> points, low, high, counts;
    std::vector<std::int8_t> branches;
    std::vector<double> densities;
    const TScanJob& job = Outcome.Job;
    for (std::size_t point = 0; point < job.Points.size(); ++point) {
        // The dynamics belong to the whole job, so this half of the test leaves out either every
        // point or none.
        if (Failed(point) || job.Dynamics.Dynamics != TDynamics::Adiabatic) {
            continue;
        }
        // Formed anew on each call from a copy of the point's results; it is not kept among
        // Summaries.
        const TAvalancheSummary summary = SummarizeAvalanches(PointResults(point));
        for (const TAvalancheBin& bin : summary.*bins) {
            points.push_back(static_cast<std::int64_t>(point));
            branches.push_back(BranchIndex(bin.Branch));
            // Both histograms use the same bin type, so for durations SizeMin and SizeMax hold the
            // bounds of the duration.
            low.push_back(bin.SizeMin);
            high.push_back(bin.SizeMax);
            counts.push_back(bin.Count);
            densities.push_back(bin.Density);
        }
    }
    py::dict table;
    table["point"] = Column(std::move(points));
    table["branch"] = Column(std::move(branches));
    // The name "size" gives the keys size_min and size_max. The key is built at run time, and the
    // dictionary's index operator does not take a std::string, hence py::str.
    table[py::str(name + "_min")] = Column(std::move(low));
    table[py::str(name + "_max")] = Column(std::move(high));
    table["count"] = Column(std::move(counts));
    table["density"] = Column(std::move(densities));
    return table;
}

std::string TStudyResults::SummaryJson(std::size_t point) const {
    const TScanJob& job = Outcome.Job;
    // The leading :: is needed, as the member function of the same name hides the free one. The
    // summary made in the constructor is used again here.
    return ::SummaryJson(job.PointStudy(point), PointResults(point), Summaries.at(point));
}

std::string TStudyResults::ScanSummaryJson() const {
    return ::ScanSummaryJson(Outcome.Job, Outcome.FailedPoints);
}

std::string TStudyResults::Table() const {
    // The results are passed whole, those of failed points included, together with the list of
    // failures that tells them apart.
    return RunSummary(Outcome.Job, Outcome.Results, false, Outcome.FailedPoints);
}

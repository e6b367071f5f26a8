// SPDX-License-Identifier: MIT
#include "studysummary.h"

#include <algorithm>
#include <functional>

#include "branchfields.h"
#include "latticestate.h"
#include "sweepsequence.h"

namespace {

// Branch r of the realizations: a trace, or a branch read at the grid's fields.
template <typename Branch>
using TBranchOf = std::function<const Branch&(std::size_t realization)>;

// Whether two branches have the same number of points at the same fields.
template <typename Branch>
bool SameFields(const Branch& a, const Branch& b) {
    return std::ranges::equal(
        a, b, [](const TLoopSample& p, const TLoopSample& q) { return p.Field == q.Field; });
}

template <typename Branch>
void AddBranch(std::vector<TMeanLoopPoint>& loop, std::size_t realizations,
               const TBranchOf<Branch>& branch, bool ascending) {
    // The adiabatic dynamics put a point at every avalanche, at fields of each
    // realization's own: only loops on common fields are averaged.
    for (std::size_t r = 0; r < realizations; ++r) {
        if (!SameFields(branch(r), branch(0))) {
            return;
        }
    }
    // Every branch is read once, all of them side by side.
    std::vector<typename Branch::const_iterator> points;
    for (std::size_t r = 0; r < realizations; ++r) {
        points.push_back(branch(r).begin());
    }
    std::vector<double> magnetizations(realizations);
    for (std::size_t k = 0; k < branch(0).size(); ++k) {
        const double field = (*points[0]).Field;
        for (std::size_t r = 0; r < realizations; ++r) {
            magnetizations[r] = (*points[r]++).Magnetization;
        }
        loop.push_back({ascending, static_cast<long long>(k), field, MeanAndError(magnetizations)});
    }
}

TStudySummary SummarizeFigures(std::span<const TRealizationResult> results) {
    TStudySummary summary;
    for (int f = 0; f < FigureCount; ++f) {
        std::vector<std::optional<double>> values;
        values.reserve(results.size());
        for (const TRealizationResult& result : results) {
            values.push_back(result.Figures[f]);
        }
        summary.Figures[f] = MeanAndError(values);
    }
    for (int f = 0; f < ResearchFigureCount; ++f) {
        std::vector<std::optional<double>> values;
        values.reserve(results.size());
        for (const TRealizationResult& result : results) {
            values.push_back(result.Research[static_cast<std::size_t>(f)]);
        }
        summary.Research[static_cast<std::size_t>(f)] = MeanAndError(values);
    }
    return summary;
}

// The mean loop of the branches and its loop figures.
template <typename Branch>
void AddMeanLoop(TStudySummary& summary, std::size_t realizations, const TBranchOf<Branch>& down,
                 const TBranchOf<Branch>& up) {
    if (realizations == 0) {
        return;
    }
    AddBranch(summary.MeanLoop, realizations, down, false);
    AddBranch(summary.MeanLoop, realizations, up, true);
    std::vector<TLoopPoint> meanDown, meanUp;
    for (const TMeanLoopPoint& point : summary.MeanLoop) {
        (point.Ascending ? meanUp : meanDown).push_back({point.Field, *point.Magnetization.Mean});
    }
    summary.MeanLoopFigures = LoopFigureValues(ComputeLoopFigures(meanDown, meanUp, true));
}

// The fields of the window's steps of these parameters that lie within [Hmin, H0], read as
// the "Run" command reads them; none where its fields cannot be formed ahead.
TBranchFields GridFields(const TRunParameters& parameters) {
    THeadlessPort port(parameters, false, nullptr);
    double applied = 0;
    TBranchFields fields =
        ComputeBranchFields(ReadSweepInputs(port, CapacityForLattice(parameters.Size), applied));
    if (!fields.Complete) {
        return {};
    }
    const double h0 =
        static_cast<double>(parameters.Values[ParameterIndex(TParameter::InitialField)]);
    const double hmin =
        static_cast<double>(parameters.Values[ParameterIndex(TParameter::MinimumField)]);
    for (std::vector<double>* branch : {&fields.Descending, &fields.Ascending}) {
        std::erase_if(*branch, [&](double h) { return h < hmin || h > h0; });
    }
    return fields;
}

// An adiabatic branch read at the grid's fields: the magnetization at a field is the one
// after every avalanche the branch met up to that field (the last point at or before it).
std::vector<TLoopSample> OnGrid(const TLoopTrace& points, const std::vector<double>& fields,
                                bool ascending) {
    std::vector<TLoopSample> sampled;
    sampled.reserve(fields.size());
    auto next = points.begin();
    if (next == points.end()) {
        return {};
    }
    TLoopSample reached = *next++;
    for (const double h : fields) {
        const auto passed = [&](double field) { return ascending ? field <= h : field >= h; };
        while (next != points.end() && passed((*next).Field)) {
            reached = *next++;
        }
        if (!passed(reached.Field)) {
            return {};
        }
        sampled.push_back({h, reached.Magnetization});
    }
    return sampled;
}

}  // namespace

TStudySummary Summarize(std::span<const TRealizationResult> results) {
    TStudySummary summary = SummarizeFigures(results);
    AddMeanLoop<TLoopTrace>(
        summary, results.size(), [&](std::size_t r) -> const auto& { return results[r].Down; },
        [&](std::size_t r) -> const auto& { return results[r].Up; });
    return summary;
}

TStudySummary Summarize(const TStudy& study, std::span<const TRealizationResult> results) {
    if (study.Dynamics.Dynamics != TDynamics::Adiabatic) {
        return Summarize(results);
    }
    TStudySummary summary = SummarizeFigures(results);
    const TBranchFields grid = GridFields(study.Parameters);
    std::vector<std::vector<TLoopSample>> down, up;
    for (const TRealizationResult& result : results) {
        down.push_back(OnGrid(result.Down, grid.Descending, false));
        up.push_back(OnGrid(result.Up, grid.Ascending, true));
    }
    AddMeanLoop<std::vector<TLoopSample>>(
        summary, results.size(), [&](std::size_t r) -> const auto& { return down[r]; },
        [&](std::size_t r) -> const auto& { return up[r]; });
    return summary;
}

// SPDX-License-Identifier: MIT
#include "studysummary.h"

#include <algorithm>
#include <functional>

#include "branchfields.h"
#include "latticestate.h"
#include "sweepsequence.h"

namespace {

using TBranchOf = std::function<const std::vector<TLoopSample>&(std::size_t realization)>;

void AddBranch(std::vector<TMeanLoopPoint>& loop, std::size_t realizations, const TBranchOf& branch,
               bool ascending) {
    const std::size_t steps = branch(0).size();
    // The adiabatic dynamics put a point at every avalanche, at fields of each
    // realization's own: only loops on common fields are averaged.
    for (std::size_t r = 0; r < realizations; ++r) {
        const auto& points = branch(r);
        if (points.size() != steps) {
            return;
        }
        for (std::size_t k = 0; k < steps; ++k) {
            if (points[k].Field != branch(0)[k].Field) {
                return;
            }
        }
    }
    std::vector<double> magnetizations(realizations);
    for (std::size_t k = 0; k < steps; ++k) {
        for (std::size_t r = 0; r < realizations; ++r) {
            magnetizations[r] = branch(r)[k].Magnetization;
        }
        loop.push_back({ascending, static_cast<long long>(k), branch(0)[k].Field,
                        MeanAndError(magnetizations)});
    }
}

TStudySummary SummarizeFigures(const std::vector<TRealizationResult>& results) {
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
void AddMeanLoop(TStudySummary& summary, std::size_t realizations, const TBranchOf& down,
                 const TBranchOf& up) {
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
    const double h0 = static_cast<double>(parameters.Values[ParameterIndex(TParameter::InitialField)]);
    const double hmin = static_cast<double>(parameters.Values[ParameterIndex(TParameter::MinimumField)]);
    for (std::vector<double>* branch : {&fields.Descending, &fields.Ascending}) {
        std::erase_if(*branch, [&](double h) { return h < hmin || h > h0; });
    }
    return fields;
}

// An adiabatic branch read at the grid's fields: the magnetization at a field is the one
// after every avalanche the branch met up to that field (the last point at or before it).
std::vector<TLoopSample> OnGrid(const std::vector<TLoopSample>& points,
                                const std::vector<double>& fields, bool ascending) {
    std::vector<TLoopSample> sampled;
    sampled.reserve(fields.size());
    std::size_t reached = 0;
    for (const double h : fields) {
        const auto passed = [&](double field) { return ascending ? field <= h : field >= h; };
        while (reached + 1 < points.size() && passed(points[reached + 1].Field)) {
            ++reached;
        }
        if (points.empty() || !passed(points[reached].Field)) {
            return {};
        }
        sampled.push_back({h, points[reached].Magnetization});
    }
    return sampled;
}

}  // namespace

TStudySummary Summarize(const std::vector<TRealizationResult>& results) {
    TStudySummary summary = SummarizeFigures(results);
    AddMeanLoop(
        summary, results.size(), [&](std::size_t r) -> const auto& { return results[r].Down; },
        [&](std::size_t r) -> const auto& { return results[r].Up; });
    return summary;
}

TStudySummary Summarize(const TStudy& study, const std::vector<TRealizationResult>& results) {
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
    AddMeanLoop(
        summary, results.size(), [&](std::size_t r) -> const auto& { return down[r]; },
        [&](std::size_t r) -> const auto& { return up[r]; });
    return summary;
}

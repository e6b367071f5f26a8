// SPDX-License-Identifier: MIT
#include "studysummary.h"

namespace {

// Appends one branch of the mean loop, or nothing at all when the realizations' fields differ.
// Needs at least one result, because the first one sets the length and the fields.
void AddBranch(std::vector<TMeanLoopPoint>& loop, const std::vector<TRealizationResult>& results,
               bool ascending) {
    const auto branch = [ascending](const TRealizationResult& result) -> const auto& {
        return ascending ? result.Up : result.Down;
    };
    const std::size_t steps = branch(results.front()).size();
    // The adiabatic dynamics put a point at every avalanche, at fields of each
    // realization's own: only loops on common fields are averaged.
    for (const TRealizationResult& result : results) {
        const auto& points = branch(result);
        if (points.size() != steps) {
            return;
        }
        for (std::size_t k = 0; k < steps; ++k) {
            // The fields are compared exactly: one differing field drops the whole branch, so no
            // mean mixes magnetizations of different fields.
            if (points[k].Field != branch(results.front())[k].Field) {
                return;
            }
        }
    }
    // One buffer for all steps: each step overwrites every realization's place before the mean is
    // taken.
    std::vector<double> magnetizations(results.size());
    for (std::size_t k = 0; k < steps; ++k) {
        for (std::size_t r = 0; r < results.size(); ++r) {
            magnetizations[r] = branch(results[r])[k].Magnetization;
        }
        loop.push_back({ascending, static_cast<long long>(k), branch(results.front())[k].Field,
                        MeanAndError(magnetizations)});
    }
}

}  // namespace

TStudySummary Summarize(const std::vector<TRealizationResult>& results) {
    TStudySummary summary;
    for (int f = 0; f < FigureCount; ++f) {
        std::vector<std::optional<double>> values;
        values.reserve(results.size());
        for (const TRealizationResult& result : results) {
            // A figure may be missing in a realization; the empty value is passed on to
            // MeanAndError rather than replaced by a number.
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
    if (!results.empty()) {
        // The descending branch goes first, so MeanLoop follows the field down and then up again.
        AddBranch(summary.MeanLoop, results, false);
        AddBranch(summary.MeanLoop, results, true);
        std::vector<TLoopPoint> down, up;
        for (const TMeanLoopPoint& point : summary.MeanLoop) {
            (point.Ascending ? up : down).push_back({point.Field, *point.Magnetization.Mean});
        }
        // These are the figures of the averaged loop, which in general differ from the averages of
        // each loop's figures above.
        summary.MeanLoopFigures = LoopFigureValues(ComputeLoopFigures(down, up, true));
    }
    return summary;
}

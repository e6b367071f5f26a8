// SPDX-License-Identifier: MIT
#include "runresearch.h"

#include "fullprecision.h"
#include "textconversion.h"

namespace {

// The double's shortest exact text with the given decimal separator.
std::string WithSeparator(double value, char32_t decimalSeparator) {
    // ShortestText writes "." as its separator. The replacement goes through UTF-8 because a
    // separator outside ASCII takes more than one byte.
    const std::string text = ShortestText(value);
    std::string result;
    for (const char c : text) {
        result += c == '.' ? ToUtf8(std::u32string(1, decimalSeparator)) : std::string(1, c);
    }
    return result;
}

}  // namespace

// Without this reset, a Run stopped before a branch ended would show the previous Run's domains
// for that branch.
void TRunResearch::RunStarted() {
    Hmin.reset();
    Hmax.reset();
    Figures.reset();
}

void TRunResearch::BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) {
    // The descending branch ends at the minimum field and the ascending one at the maximum, which
    // decides the member that is filled.
    const bool descending = branch == TSweepBranch::Descending;
    (descending ? Hmin : Hmax) = BranchEndDomains(descending, spins, n);
}

void TRunResearch::RunEnded(const std::vector<TLoopRecordPoint>& points, bool complete) {
    if (points.empty()) {
        Figures.reset();
        return;
    }
    // The order within each branch is kept. A Run stopped early may leave up empty, and complete
    // passes that on to the computation.
    std::vector<TLoopPoint> down, up;
    for (const TLoopRecordPoint& point : points) {
        (point.Branch == TSweepBranch::Descending ? down : up)
            .push_back({point.Field, point.Magnetization});
    }
    Figures = ResearchValues(ComputeLoopFigures(down, up, complete), Hmin, Hmax);
}

std::string ResearchResultsText(const std::optional<TResearchValues>& values,
                                char32_t decimalSeparator) {
    if (!values) {
        return {};
    }
    std::string text =
        "Research figures of the last Run (from its loop points; not read-outs of the "
        "window)\n";
    // Figures without a value get no line at all, so the number of lines can vary; the others
    // appear as key, tab, value.
    for (int f = 0; f < ResearchFigureCount; ++f) {
        if (const std::optional<double>& value = (*values)[static_cast<std::size_t>(f)]) {
            text += std::string(ResearchFigureKeys[static_cast<std::size_t>(f)]) + '\t' +
                    WithSeparator(*value, decimalSeparator) + '\n';
        }
    }
    return text;
}

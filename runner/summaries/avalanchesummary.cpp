// SPDX-License-Identifier: MIT
#include "avalanchesummary.h"

namespace {

std::optional<double> Ratio(long long numerator, long long denominator) {
    if (denominator == 0) {
        return std::nullopt;
    }
    return static_cast<double>(static_cast<long double>(numerator) /
                               static_cast<long double>(denominator));
}

}  // namespace

TAvalancheSummary SummarizeAvalanches(const std::vector<TRealizationResult>& results) {
    TAvalancheSummary summary;
    for (const TRealizationResult& result : results) {
        summary.Total.Merge(result.AvalancheTally);
    }
    const TAvalancheTally& total = summary.Total;
    for (std::size_t b = 0; b < 2; ++b) {
        for (std::size_t bin = 0; bin < total.Counts[b].size(); ++bin) {
            const long long low = 1LL << bin;
            const long long count = total.Counts[b][bin];
            summary.Bins.push_back({static_cast<TSweepBranch>(b), low, 2 * low - 1, count,
                                    *Ratio(count, total.Avalanches[b] * low)});
        }
        summary.MeanSize[b] = Ratio(total.Reversals[b], total.Avalanches[b]);
        summary.MeanDuration[b] = Ratio(total.Generations[b], total.Avalanches[b]);
    }
    summary.MeanSizeBothBranches =
        Ratio(total.Reversals[0] + total.Reversals[1], total.Avalanches[0] + total.Avalanches[1]);
    return summary;
}

// SPDX-License-Identifier: MIT
#include "avalanchesummary.h"

namespace {

// Merges every realization's avalanche tally into one and derives the densities and means from the
// merged counts, so that each avalanche weighs the same whichever realization it came from. A mean
// with no avalanches stays empty instead of dividing by zero.
std::optional<double> Ratio(long long numerator, long long denominator) {
    if (denominator == 0) {
        return std::nullopt;
    }
    return static_cast<double>(static_cast<long double>(numerator) /
                               static_cast<long double>(denominator));
}

// Bin b starts at 2^b and also holds 2^b sizes, so low serves as both lower edge and width. With 4
// of 10 avalanches in bin 3 (8 to 15), the density is 4 / (10 * 8) = 0.05. Non-empty counts need a
// nonzero avalanches, since the ratio is dereferenced.
void AddBins(std::vector<TAvalancheBin>& bins, TSweepBranch branch,
             const std::vector<long long>& counts, long long avalanches) {
    for (std::size_t bin = 0; bin < counts.size(); ++bin) {
        const long long low = 1LL << bin;
        bins.push_back(
            {branch, low, 2 * low - 1, counts[bin], *Ratio(counts[bin], avalanches * low)});
    }
}

}  // namespace

TAvalancheSummary SummarizeAvalanches(std::span<const TRealizationResult> results) {
    TAvalancheSummary summary;
    for (const TRealizationResult& result : results) {
        summary.Total.Merge(result.AvalancheTally);
    }
    const TAvalancheTally& total = summary.Total;
    for (std::size_t b = 0; b < 2; ++b) {
        AddBins(summary.Bins, static_cast<TSweepBranch>(b), total.Counts[b], total.Avalanches[b]);
        AddBins(summary.DurationBins, static_cast<TSweepBranch>(b), total.DurationCounts[b],
                total.Avalanches[b]);
        summary.MeanSize[b] = Ratio(total.Reversals[b], total.Avalanches[b]);
        summary.MeanDuration[b] = Ratio(total.Generations[b], total.Avalanches[b]);
    }
    // Pooled, not the average of the two branch means: 90 reversals in 10 avalanches and 10 in 40
    // give 100 / 50 = 2.
    summary.MeanSizeBothBranches =
        Ratio(total.Reversals[0] + total.Reversals[1], total.Avalanches[0] + total.Avalanches[1]);
    return summary;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <array>
#include <optional>
#include <vector>

#include "headlessport.h"

// The avalanche sizes of a study, over all realizations and loops, per branch (and, in the
// same bins, the durations).
struct TAvalancheBin {
    TSweepBranch Branch;
    long long SizeMin;  // 2^b
    long long SizeMax;  // 2^(b+1) - 1
    long long Count;
    double Density;  // count / (avalanches of the branch x sizes in the bin)
};

struct TAvalancheSummary {
    TAvalancheTally Total;
    std::vector<TAvalancheBin> Bins;                // descending branch first, bins in size order
    std::vector<TAvalancheBin> DurationBins;        // the same of the durations, when kept
    std::array<std::optional<double>, 2> MeanSize;  // per branch; none without avalanches
    std::optional<double> MeanSizeBothBranches;
    // Per branch, meaningful only when each avalanche was kept (else 0).
    std::array<std::optional<double>, 2> MeanDuration;
};

TAvalancheSummary SummarizeAvalanches(std::span<const TRealizationResult> results);

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

#include "commandport.h"

// The shape of an avalanche. Generation 0 holds the spins unstable at the avalanche's
// field, generation k those made unstable by the reversals of generation k - 1; the
// duration is the number of generations. It spans when its reversed sites touch every row
// or every column (copied edges), or when, joined through nearest neighbours, they wind
// around the torus (periodic edges). A duration of 0 means not measured.
struct TAvalancheShape {
    int Duration = 0;
    bool Spans = false;
    friend bool operator==(const TAvalancheShape&, const TAvalancheShape&) = default;
};

// One avalanche of the adiabatic dynamics: the field at which it started, the number of
// spin reversals it took and, when each avalanche is kept, its shape.
struct TAvalanche {
    int Loop = 0;  // counted from 0
    TSweepBranch Branch = TSweepBranch::Descending;
    double Field = 0.0;
    long long Size = 0;
    TAvalancheShape Shape;
    friend bool operator==(const TAvalanche&, const TAvalanche&) = default;
};

// Avalanche sizes per branch in logarithmic bins: bin b holds the sizes 2^b .. 2^(b+1) - 1.
// The shapes' sums and the durations' bins (the same bins) stay empty unless each avalanche
// is kept.
struct TAvalancheTally {
    std::array<std::vector<long long>, 2> Counts;  // per branch, per bin
    std::array<long long, 2> Avalanches{};
    std::array<long long, 2> Reversals{};
    std::array<long long, 2> Generations{};  // the sum of the durations
    std::array<long long, 2> Spanning{};
    std::array<std::vector<long long>, 2> DurationCounts;  // per branch, per bin

    static int Bin(long long size) {
        int bin = 0;
        while (size >= 2) {
            size /= 2;
            ++bin;
        }
        return bin;
    }

    static void Count(std::vector<long long>& counts, long long value) {
        const auto bin = static_cast<std::size_t>(Bin(value));
        if (counts.size() <= bin) {
            counts.resize(bin + 1, 0);
        }
        ++counts[bin];
    }

    void Add(TSweepBranch branch, long long size, const TAvalancheShape& shape = {}) {
        const auto b = static_cast<std::size_t>(branch);
        Count(Counts[b], size);
        ++Avalanches[b];
        Reversals[b] += size;
        AddShape(branch, shape);
    }
    void AddShape(TSweepBranch branch, const TAvalancheShape& shape) {
        const auto b = static_cast<std::size_t>(branch);
        Generations[b] += shape.Duration;
        Spanning[b] += shape.Spans ? 1 : 0;
        if (shape.Duration > 0) {
            Count(DurationCounts[b], shape.Duration);
        }
    }

    static void MergeCounts(std::vector<long long>& counts, const std::vector<long long>& other) {
        if (counts.size() < other.size()) {
            counts.resize(other.size(), 0);
        }
        for (std::size_t bin = 0; bin < other.size(); ++bin) {
            counts[bin] += other[bin];
        }
    }

    void Merge(const TAvalancheTally& other) {
        for (std::size_t b = 0; b < 2; ++b) {
            MergeCounts(Counts[b], other.Counts[b]);
            MergeCounts(DurationCounts[b], other.DurationCounts[b]);
            Avalanches[b] += other.Avalanches[b];
            Reversals[b] += other.Reversals[b];
            Generations[b] += other.Generations[b];
            Spanning[b] += other.Spanning[b];
        }
    }

    bool Empty() const { return Avalanches[0] == 0 && Avalanches[1] == 0; }
    friend bool operator==(const TAvalancheTally&, const TAvalancheTally&) = default;
};

// What the adiabatic dynamics record of their avalanches.
struct TAvalancheRecord {
    bool KeepEach = false;
    std::vector<TAvalanche> Each;
    TAvalancheTally Tally;

    void Add(int loop, TSweepBranch branch, double field, long long size,
             const TAvalancheShape& shape) {
        Tally.Add(branch, size, shape);
        if (KeepEach) {
            Each.push_back({loop, branch, field, size, shape});
        }
    }
};

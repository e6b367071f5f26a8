// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// The domains of marked sites on an n x n map: the clusters of marked sites joined
// through their four nearest neighbours (up, down, left, right), without wrap-around
// at the edges. On the spin map at a branch's end the marked sites are the spins that
// did not follow the field: +1 at H_min, -1 at H_max.
struct TDomainFigures {
    long long Count = 0;    // number of domains
    long long Largest = 0;  // sites of the largest, 0 when there is none
    long long Sites = 0;    // marked sites in all
    // Sites / Count, empty when there is no domain.
    std::optional<double> MeanSize() const;
    friend bool operator==(const TDomainFigures&, const TDomainFigures&) = default;
};

// Counts the domains row by row, keeping only the row before: memory in proportion
// to n, not n x n, so that it runs on the largest lattices.
class TDomainCounter {
public:
    explicit TDomainCounter(int n);

    // The next row (i = 1, 2, ... n in order): marked[j - 1] is nonzero where site
    // (i, j) is marked; n entries.
    void AddRow(const std::uint8_t* marked);

    // After the last row.
    TDomainFigures Finish();

private:
    struct TRun {
        int Begin;    // first column (0-based)
        int End;      // one past the last
        int Cluster;  // index into the clusters of the row
    };
    void Close(long long size);
    int Root(int node);

    int N;
    std::vector<TRun> Previous;                // the runs of the row before
    std::vector<long long> PreviousSizes;      // the size so far of each of its clusters
    std::vector<TRun> Current;
    std::vector<int> Parent;                   // union-find over clusters and runs
    std::vector<long long> Size;
    std::vector<int> NewLabel;
    TDomainFigures Figures;
};

// The domains of the sites (i, j), i and j from 1 to n, for which marked(i, j) is true.
template <typename Marked>
TDomainFigures CountDomains(int n, Marked&& marked);

// The spin that did not follow the field at a branch's end: +1 at H_min, after the
// descending branch; -1 at H_max, after the ascending one.
inline double UnreversedSpin(bool descending) {
    return descending ? 1.0 : -1.0;
}

// The domains of a branch's end (domains_hmin, domains_hmax): of the spins(i, j),
// i and j from 1 to n, that equal UnreversedSpin(descending).
template <typename Spins>
TDomainFigures BranchEndDomains(bool descending, const Spins& spins, int n) {
    const double unreversed = UnreversedSpin(descending);
    return CountDomains(n, [&](int i, int j) { return spins(i, j) == unreversed; });
}

template <typename Marked>
TDomainFigures CountDomains(int n, Marked&& marked) {
    TDomainCounter counter(n);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(n > 0 ? n : 0));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            row[static_cast<std::size_t>(j - 1)] = marked(i, j) ? 1 : 0;
        }
        counter.AddRow(row.data());
    }
    return counter.Finish();
}

// SPDX-License-Identifier: MIT
#include "domains.h"

#include <algorithm>

std::optional<double> TDomainFigures::MeanSize() const {
    if (Count == 0) {
        return std::nullopt;
    }
    return static_cast<double>(static_cast<long double>(Sites) / static_cast<long double>(Count));
}

TDomainCounter::TDomainCounter(int n) : N(n) {}

void TDomainCounter::Close(long long size) {
    ++Figures.Count;
    Figures.Sites += size;
    Figures.Largest = std::max(Figures.Largest, size);
}

int TDomainCounter::Root(int node) {
    while (Parent[static_cast<std::size_t>(node)] != node) {
        const int up = Parent[static_cast<std::size_t>(node)];
        Parent[static_cast<std::size_t>(node)] = Parent[static_cast<std::size_t>(up)];
        node = up;
    }
    return node;
}

// Union-find over the row before's clusters (nodes 0 .. p-1) and this row's runs
// (nodes p .. p+m-1). A run joins every cluster of the row before that it touches in
// some column; a cluster that no run of this row joins is complete.
void TDomainCounter::AddRow(const std::uint8_t* marked) {
    Current.clear();
    for (int j = 0; j < N;) {
        if (marked[j] == 0) {
            ++j;
            continue;
        }
        const int begin = j;
        while (j < N && marked[j] != 0) {
            ++j;
        }
        Current.push_back({begin, j, 0});
    }
    const int p = static_cast<int>(PreviousSizes.size());
    const int m = static_cast<int>(Current.size());
    Parent.resize(static_cast<std::size_t>(p + m));
    Size.resize(static_cast<std::size_t>(p + m));
    for (int k = 0; k < p + m; ++k) {
        Parent[static_cast<std::size_t>(k)] = k;
        Size[static_cast<std::size_t>(k)] =
            k < p ? PreviousSizes[static_cast<std::size_t>(k)]
                  : Current[static_cast<std::size_t>(k - p)].End -
                        Current[static_cast<std::size_t>(k - p)].Begin;
    }
    // Both lists of runs are in column order: walk them together.
    std::size_t a = 0;
    for (int b = 0; b < m; ++b) {
        const TRun& run = Current[static_cast<std::size_t>(b)];
        while (a < Previous.size() && Previous[a].End <= run.Begin) {
            ++a;
        }
        for (std::size_t k = a; k < Previous.size() && Previous[k].Begin < run.End; ++k) {
            const int x = Root(Previous[k].Cluster);
            const int y = Root(p + b);
            if (x != y) {
                Parent[static_cast<std::size_t>(y)] = x;
                Size[static_cast<std::size_t>(x)] += Size[static_cast<std::size_t>(y)];
            }
        }
    }
    // The clusters of this row, numbered in the order of their first run.
    NewLabel.assign(static_cast<std::size_t>(p + m), -1);
    std::vector<long long> sizes;
    for (int b = 0; b < m; ++b) {
        const int root = Root(p + b);
        int& label = NewLabel[static_cast<std::size_t>(root)];
        if (label < 0) {
            label = static_cast<int>(sizes.size());
            sizes.push_back(Size[static_cast<std::size_t>(root)]);
        }
        Current[static_cast<std::size_t>(b)].Cluster = label;
    }
    // Clusters of the row before that reach no run of this row are complete.
    for (int k = 0; k < p; ++k) {
        const int root = Root(k);
        if (NewLabel[static_cast<std::size_t>(root)] < 0) {
            NewLabel[static_cast<std::size_t>(root)] = -2;  // counted once
            Close(Size[static_cast<std::size_t>(root)]);
        }
    }
    Previous.swap(Current);
    PreviousSizes = std::move(sizes);
}

TDomainFigures TDomainCounter::Finish() {
    for (const long long size : PreviousSizes) {
        Close(size);
    }
    PreviousSizes.clear();
    Previous.clear();
    TDomainFigures figures = Figures;
    Figures = {};
    return figures;
}

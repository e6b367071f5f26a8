// SPDX-License-Identifier: MIT
#include "spantest.h"

#include <algorithm>
#include <array>

// Decides whether a set of sites spans the lattice, by one of two tests picked by the edge rule
// given at construction. The constructor sizes only the arrays its own test uses; the others stay
// empty. Spans takes a new stamp for each call, and a mark counts only when it equals that stamp,
// so nothing has to be cleared between calls.
TSpanTest::TSpanTest(int n, TEdges edges) : N(n), Edges(edges) {
    const auto sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    if (edges == TEdges::Periodic) {
        Member.assign(sites, 0);
        Reached.assign(sites, 0);
        UnwrappedI.assign(sites, 0);
        UnwrappedJ.assign(sites, 0);
    } else {
        RowMark.assign(static_cast<std::size_t>(n), 0);
        ColumnMark.assign(static_cast<std::size_t>(n), 0);
    }
}

bool TSpanTest::Spans(const std::vector<int>& sites) {
    if (Stamp == UINT32_MAX) {  // the stamps would wrap: start them again
        std::fill(Member.begin(), Member.end(), 0);
        std::fill(Reached.begin(), Reached.end(), 0);
        std::fill(RowMark.begin(), RowMark.end(), 0);
        std::fill(ColumnMark.begin(), ColumnMark.end(), 0);
        Stamp = 0;
    }
    // Raised before use, so the 0 that fresh arrays hold never equals a current stamp.
    ++Stamp;
    return Edges == TEdges::Periodic ? Winds(sites) : TouchesEveryLine(sites);
}

bool TSpanTest::TouchesEveryLine(const std::vector<int>& sites) {
    const int stamp = static_cast<int>(Stamp);
    int rows = 0, columns = 0;
    for (const int k : sites) {
        int& row = RowMark[static_cast<std::size_t>(k / N)];
        int& column = ColumnMark[static_cast<std::size_t>(k % N)];
        // A line counts only at its first mark, so repeated sites do no harm. With N = 3, sites 0,
        // 4 and 8 mark rows 0, 1, 2 and give rows == 3.
        rows += row != stamp ? 1 : 0;
        columns += column != stamp ? 1 : 0;
        row = column = stamp;
    }
    return rows == N || columns == N;
}

bool TSpanTest::Winds(const std::vector<int>& sites) {
    // All members are marked before the search starts, because it asks about neighbours that come
    // later in the list.
    for (const int k : sites) {
        Member[static_cast<std::size_t>(k)] = Stamp;
    }
    constexpr std::array<std::array<int, 2>, 4> steps{{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};
    for (const int start : sites) {
        if (Reached[static_cast<std::size_t>(start)] == Stamp) {
            continue;
        }
        Reached[static_cast<std::size_t>(start)] = Stamp;
        UnwrappedI[static_cast<std::size_t>(start)] = start / N;
        UnwrappedJ[static_cast<std::size_t>(start)] = start % N;
        Pending.assign(1, start);
        while (!Pending.empty()) {
            const auto k = static_cast<std::size_t>(Pending.back());
            Pending.pop_back();
            for (const auto& [di, dj] : steps) {
                const int ui = UnwrappedI[k] + di, uj = UnwrappedJ[k] + dj;
                // The remainder of a negative number is negative in C++, hence the added N: ui =
                // -1 with N = 4 gives -1, then 3.
                const int i = ((ui % N) + N) % N, j = ((uj % N) + N) % N;
                const auto next = static_cast<std::size_t>(i * N + j);
                if (Member[next] != Stamp) {
                    continue;
                }
                if (Reached[next] != Stamp) {
                    Reached[next] = Stamp;
                    UnwrappedI[next] = ui;
                    UnwrappedJ[next] = uj;
                    Pending.push_back(static_cast<int>(next));
                } else if (UnwrappedI[next] != ui || UnwrappedJ[next] != uj) {
                    // With N = 4 and row 0 full, site 3 is first reached leftwards from site 0 at
                    // uj = -1, then from site 2 at uj = 3: the path winds.
                    return true;
                }
            }
        }
    }
    return false;
}

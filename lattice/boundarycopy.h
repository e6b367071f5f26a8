// SPDX-License-Identifier: MIT
#pragma once

#include "sitemap.h"

// Maps that are generated site by site repeat row 1 in row N and column 1 in
// column N. The nine cases are tested in this order; cases 1, 5, 7 and 9 are
// generated, the others copy a site that comes earlier in the sweep.
enum class TBoundaryCase {
    Corner,        // 1: (1, 1)
    LastRowFirst,  // 2: (N, 1), copy of (1, 1)
    LastCorner,    // 3: (N, N), copy of (1, 1)
    FirstRowLast,  // 4: (1, N), copy of (1, 1)
    FirstRow,      // 5: (1, j), 1 < j < N
    LastRow,       // 6: (N, j), copy of (1, j)
    FirstColumn,   // 7: (i, 1), 1 < i < N
    LastColumn,    // 8: (i, N), copy of (i, 1)
    Interior,      // 9: every other site
};

constexpr TBoundaryCase ClassifySite(int i, int j, int n) {
    if (i == 1 && j == 1)
        return TBoundaryCase::Corner;
    if (i == n && j == 1)
        return TBoundaryCase::LastRowFirst;
    if (i == n && j == n)
        return TBoundaryCase::LastCorner;
    if (i == 1 && j == n)
        return TBoundaryCase::FirstRowLast;
    if (i == 1)
        return TBoundaryCase::FirstRow;
    if (i == n)
        return TBoundaryCase::LastRow;
    if (j == 1)
        return TBoundaryCase::FirstColumn;
    if (j == n)
        return TBoundaryCase::LastColumn;
    return TBoundaryCase::Interior;
}

struct TSite {
    int I;
    int J;
    friend constexpr bool operator==(TSite, TSite) = default;
};

// The site whose value (i, j) takes: itself when it is generated.
constexpr TSite CopySource(int i, int j, int n) {
    switch (ClassifySite(i, j, n)) {
        case TBoundaryCase::LastRowFirst:
        case TBoundaryCase::LastCorner:
        case TBoundaryCase::FirstRowLast:
            return {1, 1};
        case TBoundaryCase::LastRow:
            return {1, j};
        case TBoundaryCase::LastColumn:
            return {i, 1};
        default:
            return {i, j};
    }
}

// One sweep over the N x N lattice (i outer, j inner) that asks `generate(i, j)`
// for the value of every generated site and copies the others from their source.
template <typename Generate>
void FillWithBoundaryCopy(TSiteMap& map, int n, Generate&& generate) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const TSite source = CopySource(i, j, n);
            map(i, j) = (source == TSite{i, j}) ? generate(i, j) : map(source.I, source.J);
        }
    }
}

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "boundarycopy.h"
#include "sitereaders.h"

namespace {

using TSites = std::set<std::pair<int, int>>;

// The sites whose exchange field has a term of (i, j)'s spin, by the rule itself: a
// site reads what the site it copies sums, and a generated site sums its neighbours
// inside the lattice.
TSites ReadersByTheRule(int i, int j, int n) {
    TSites readers;
    for (int ri = 1; ri <= n; ++ri) {
        for (int rj = 1; rj <= n; ++rj) {
            const TSite source = CopySource(ri, rj, n);
            const int si = source.I;
            const int sj = source.J;
            const std::pair<int, int> terms[] = {
                {si, sj - 1}, {si, sj + 1}, {si - 1, sj}, {si + 1, sj}};
            for (const auto& [ti, tj] : terms) {
                if (ti == i && tj == j && ti >= 1 && tj >= 1) {
                    readers.insert({ri, rj});
                }
            }
        }
    }
    return readers;
}

TEST(SiteReaders, AreTheSitesWhoseSumsHaveTheSpin) {
    for (int n = 1; n <= 9; ++n) {
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                TSites found;
                int calls = 0;
                ForEachReader(i, j, n, [&](int ri, int rj) {
                    found.insert({ri, rj});
                    ++calls;
                });
                EXPECT_EQ(found, ReadersByTheRule(i, j, n)) << n << ": " << i << ", " << j;
                EXPECT_EQ(calls, static_cast<int>(found.size())) << "each reader once";
            }
        }
    }
}

TEST(SiteReaders, TwoByTwoCopySitesReadThemselves) {
    TSites found;
    ForEachReader(1, 2, 2, [&](int ri, int rj) { found.insert({ri, rj}); });
    EXPECT_EQ(found, (TSites{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    int readersOfLastCorner = 0;
    ForEachReader(5, 5, 5, [&](int, int) { ++readersOfLastCorner; });
    EXPECT_EQ(readersOfLastCorner, 0);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "spantest.h"

namespace {

// Sites by (i, j) counted from 1 on an n x n lattice.
std::vector<int> Sites(int n, std::initializer_list<std::pair<int, int>> at) {
    std::vector<int> sites;
    for (const auto& [i, j] : at) {
        // Row by row from 0: on n = 4 the site (2, 3) becomes 1 * 4 + 2 = 6. This is the numbering
        // Whole() uses too.
        sites.push_back((i - 1) * n + (j - 1));
    }
    return sites;
}

std::vector<int> Whole(int n) {
    std::vector<int> sites(static_cast<std::size_t>(n * n));
    for (int k = 0; k < n * n; ++k) {
        sites[static_cast<std::size_t>(k)] = k;
    }
    return sites;
}

}  // namespace

// The two edge rules differ in what they ask of the sites. With copied edges it is enough to touch
// every row or every column, joined or not, so the diagonal of the 3 x 3 lattice spans. On the
// torus the sites must form a joined path that closes around it: the same diagonal fails, while
// the staircase closes because (3, 3) meets (3, 1) across the seam and (3, 1) meets (1, 1).
TEST(SpanTest, CasesKnownByHand) {
    const struct {
        const char* Name;
        int N;
        TEdges Edges;
        std::vector<int> Sites;
        bool Spans;
    } cases[] = {
        {"whole lattice, copied", 3, TEdges::Copied, Whole(3), true},
        {"whole lattice, torus", 3, TEdges::Periodic, Whole(3), true},
        {"one site, copied", 3, TEdges::Copied, Sites(3, {{2, 2}}), false},
        {"one site, torus", 3, TEdges::Periodic, Sites(3, {{2, 2}}), false},
        {"the only site, copied", 1, TEdges::Copied, Whole(1), true},
        {"the only site is its own neighbour", 1, TEdges::Periodic, Whole(1), true},
        {"a row touches every column", 4, TEdges::Copied,
         Sites(4, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}), true},
        {"a column touches every row", 3, TEdges::Copied, Sites(3, {{1, 2}, {2, 2}, {3, 2}}), true},
        {"a diagonal touches every row", 3, TEdges::Copied, Sites(3, {{1, 1}, {2, 2}, {3, 3}}),
         true},
        {"a row short of one", 4, TEdges::Copied, Sites(4, {{1, 1}, {1, 2}, {1, 3}}), false},
        {"a ring around the torus", 4, TEdges::Periodic, Sites(4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}),
         true},
        {"a ring around the other way", 4, TEdges::Periodic,
         Sites(4, {{1, 4}, {2, 4}, {3, 4}, {4, 4}}), true},
        {"a row short of one does not close", 4, TEdges::Periodic,
         Sites(4, {{1, 1}, {1, 2}, {1, 3}}), false},
        {"a block closes no path around", 4, TEdges::Periodic,
         Sites(4, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}), false},
        {"a block across the seam", 4, TEdges::Periodic, Sites(4, {{4, 4}, {4, 1}, {1, 4}, {1, 1}}),
         false},
        {"a staircase around the torus", 3, TEdges::Periodic,
         Sites(3, {{1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 1}}), true},
        {"a diagonal is not joined", 3, TEdges::Periodic, Sites(3, {{1, 1}, {2, 2}, {3, 3}}),
         false},
        {"two sites of a ring of two", 2, TEdges::Periodic, Sites(2, {{1, 1}, {1, 2}}), true},
        {"two pieces, neither around", 5, TEdges::Periodic,
         Sites(5, {{1, 1}, {1, 2}, {1, 3}, {3, 4}, {3, 5}}), false},
    };
    for (const auto& c : cases) {
        TSpanTest test(c.N, c.Edges);
        EXPECT_EQ(test.Spans(c.Sites), c.Spans) << c.Name;
        // The test is reused from avalanche to avalanche.
        EXPECT_FALSE(test.Spans({})) << c.Name;
        // The same sites must give the same answer after an earlier call and an empty one.
        // Anything a call leaves behind in the object would show here, as a false "spans" for the
        // empty list or a changed result for the repeated one.
        EXPECT_EQ(test.Spans(c.Sites), c.Spans) << c.Name << ", again";
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "dynamicsoptions.h"

// Whether the sites an avalanche reversed span the n x n lattice. Sites are numbered
// k = (i - 1) n + (j - 1). With copied edges a spanning avalanche touches every row or
// every column. On a torus it holds a path of nearest neighbours that winds around in i or
// in j: a search over its sites keeps each site's coordinates unwrapped, and a site reached
// again with other unwrapped coordinates closes such a path. The cost is that of the sites.
class TSpanTest {
public:
    TSpanTest(int n, TEdges edges);

    bool Spans(const std::vector<int>& sites);

private:
    bool TouchesEveryLine(const std::vector<int>& sites);
    bool Winds(const std::vector<int>& sites);

    int N;
    TEdges Edges;
    std::uint32_t Stamp = 0;
    std::vector<std::uint32_t> Member, Reached;  // the avalanche's stamp, by site
    std::vector<int> RowMark, ColumnMark;        // per row and column, copied edges
    std::vector<int> UnwrappedI, UnwrappedJ;
    std::vector<int> Pending;
};

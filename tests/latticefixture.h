#pragma once

#include <memory>

#include "latticestate.h"

// A fresh, all-zero lattice state on the heap (it is several megabytes).
inline std::unique_ptr<TLatticeState> FreshLattice() { return std::make_unique<TLatticeState>(); }

inline void FillBlock(TSiteMap& map, int n, double value) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            map(i, j) = value;
        }
    }
}

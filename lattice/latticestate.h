// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "runscalars.h"
#include "sitemap.h"

// Every per-site map of the lattice, and the scalars the three commands leave for
// one another (TRunScalars). The window's instance lives for the whole program,
// holds 300 x 300 sites and starts all zero; the runner and the tests make their own,
// of the capacity they need.
struct TLatticeState : TRunScalars {
    explicit TLatticeState(int capacity = MaxLatticeSize)
        : Spin(capacity, 0),
          RandomField(capacity, 1),
          ExchangeEnergy(capacity, 2),
          ExchangeField(capacity, 3),
          Exchange(capacity, 4),
          PrevLocalField(capacity, 5),
          LocalField(capacity, 6) {}

    int Capacity() const { return Spin.Capacity; }

    TSiteMap Spin;
    TSiteMap RandomField;
    TSiteMap ExchangeEnergy;
    TSiteMap ExchangeField;
    TSiteMap Exchange;
    TSiteMap PrevLocalField;
    TSiteMap LocalField;
};

// The smallest capacity that holds a lattice of size n: a lattice of size 1 reads
// the sites (1, 2) and (2, 1) as neighbours, so at least 2.
inline int CapacityForLattice(int n) {
    return n < 2 ? 2 : n;
}

// The number of site maps a state holds, for memory estimates.
inline constexpr int SiteMapsPerState = 7;

// SPDX-License-Identifier: MIT
#pragma once

#include "latticestorage.h"
#include "neighboursum.h"

// The program's exchange-field rule for a visit: only entry (i, j) of the map is read
// after a visit, so a visit evaluates just that entry (for a copy site, the site it
// copies, from the current spins) instead of the whole map, and stores it where the
// storage keeps it.
struct TSingleEntryRule {
    template <LatticeStorage Lattice>
    double operator()(Lattice& lattice, int i, int j, int n) const {
        return lattice.UpdateExchangeField(i, j, n);
    }
};

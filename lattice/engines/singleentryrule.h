// SPDX-License-Identifier: MIT
#pragma once

#include "latticestate.h"
#include "neighboursum.h"

// The program's exchange-field rule for a visit: only entry (i, j) of the map is read
// after a visit, so a visit evaluates just that entry (for a copy site, the site it
// copies, from the current spins) instead of the whole map, and stores it.
struct TSingleEntryRule {
    double operator()(TLatticeState& s, int i, int j, int n) const {
        const double field = ExchangeFieldAt(s, i, j, n);
        s.ExchangeField(i, j) = field;
        return field;
    }
};

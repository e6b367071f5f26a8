// SPDX-License-Identifier: MIT
#include "commands.h"
#include "hysteresissweep.h"
#include "neighboursum.h"

void RunHysteresisCommand(TLatticeState& state, TWindowPort& window) {
    // Only entry (i, j) of the exchange-field map is read after a visit, so a visit
    // evaluates just that entry (for a copy site, the site it copies, from the current
    // spins) instead of the whole map.
    RunHysteresisSweep(state, window, [](TLatticeState& s, int i, int j, int n) {
        const double field = ExchangeFieldAt(s, i, j, n);
        s.ExchangeField(i, j) = field;
        return field;
    });
}

// SPDX-License-Identifier: MIT
#include "boundarycopy.h"
#include "checkedarith.h"
#include "commands.h"
#include "normaldeviate.h"

void RunQrfCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator) {
    window.ClearPanel(TPanel::HMaxMap);

    // The size of the last exchange command; 0 or less leaves nothing to fill.
    const int n = state.LatticeSize;

    FillBlock(state.RandomField, n, 0.0);

    FillWithBoundaryCopy(state.RandomField, n, [&](int, int) {
        const long double standardDeviation = window.ReadReal(TParameter::StandardDeviation);
        return StoreDouble(NormalDeviate(generator, 0.0L, standardDeviation));
    });
}

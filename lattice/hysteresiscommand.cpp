#include "commands.h"
#include "exactsums.h"
#include "hysteresissweep.h"
#include "neighboursum.h"

void RunHysteresisCommand(TLatticeState& state, TWindowPort& window) {
    // Only entry (i, j) of the exchange-field map is read after a visit, so the visit
    // evaluates just that entry instead of the whole map. The constants do not change
    // during a run; when every neighbour sum is exact in double it is formed there.
    const bool exact = NeighbourSumsExactInDouble(state, MaxLatticeSize - 1);
    const auto evaluate = exact ? ExchangeFieldAtExact : ExchangeFieldAt;
    RunHysteresisSweep(state, window, [evaluate](TLatticeState& s, int i, int j, int n) {
        const double field = evaluate(s, i, j, n);
        s.ExchangeField(i, j) = field;
        return field;
    });
}

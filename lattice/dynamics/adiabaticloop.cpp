// SPDX-License-Identifier: MIT
#include "adiabaticloop.h"

void RunAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                      TStableLattice& lattice, int loop, TAvalancheRecord& record) {
    TAdiabaticLoop(s, window, in, lattice, loop, record).Run();
}

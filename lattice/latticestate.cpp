// SPDX-License-Identifier: MIT
#include "latticestate.h"

TLatticeState& ProgramLattice() {
    // Static storage: zero-initialised, allocated once, never moved.
    static TLatticeState state;
    return state;
}

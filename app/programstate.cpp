// SPDX-License-Identifier: MIT
#include "programstate.h"

TLatticeState& ProgramLattice() {
    // Static storage: zero-initialised, allocated once, never moved.
    static TLatticeState state;
    return state;
}

TUniformGenerator& ProgramGenerator() {
    static TUniformGenerator generator;
    return generator;
}

// SPDX-License-Identifier: MIT
#include "leecommand.h"

#include "commands.h"
#include "latticestate.h"
#include "neighboursum.h"

// Runs the storage-independent exchange command on this state, whose own capacity limits the
// lattice size.
void RunLeeCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator,
                   std::uint32_t clockSeed) {
    RunLeeCommandOn(state, window, generator, clockSeed, state.Capacity());
}

// SPDX-License-Identifier: MIT
#include "qrfcommand.h"

#include "commands.h"
#include "latticestate.h"

// Runs the storage-independent random-field command at the lattice size held in the state.
void RunQrfCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator) {
    RunQrfCommandOn(state, window, generator);
}

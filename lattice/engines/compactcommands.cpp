// SPDX-License-Identifier: MIT
#include "compactcommands.h"

#include <stdexcept>

#include "hysteresiscommand.h"
#include "leecommand.h"
#include "qrfcommand.h"

// Binds the three commands to the compact lattice. The first two forward to code shared through
// templates, while the hysteresis command reads its inputs, checks them against the lattice and
// passes them to the sweep engines.
void RunCompactLeeCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator, std::uint32_t clockSeed, int capacity) {
    RunLeeCommandOn(lattice, window, generator, clockSeed, capacity);
}

void RunCompactQrfCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator) {
    RunQrfCommandOn(lattice, window, generator);
}

void RunCompactHysteresisCommand(TCompactLattice& lattice, TCommandPort& window, int capacity,
                                 TEngineChoice choice, std::optional<TEventBands> bands) {
    const TSweepInputs in = ReadSweepInputs(window, capacity, lattice.AppliedField);
    // Checked before any sweep, since the site arrays are laid out for lattice.Size() and another
    // N would index them wrongly.
    if (in.N != lattice.Size()) {
        throw std::logic_error("the compact lattice was prepared at another size");
    }
    RunSweepsWith(choice, lattice, window, in, bands.value_or(DefaultEventBands(in.N)));
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "commandport.h"
#include "latticestate.h"
#include "uniformgenerator.h"

// "Run LEE Constants": sizes the lattice from the lattice size, sets every spin to +1, seeds the
// generator with clockSeed, draws the exchange-constant map and the initial
// exchange-energy map, writes the surface ratio of dilution and paints both panels.
void RunLeeCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator,
                   std::uint32_t clockSeed);

// "Run QRF Fields": gives every site of the last sized lattice a normal random field
// of mean 0 and the given standard deviation.
void RunQrfCommand(TLatticeState& state, TCommandPort& window, TUniformGenerator& generator);

// The third command, "Run", sweeps the lattice these two prepare; it lives with the
// sweep engines (engines/hysteresiscommand.h).

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "latticestate.h"
#include "uniformgenerator.h"
#include "windowport.h"

// "Run LEE Constants": sizes the lattice from Edit5, sets every spin to +1, seeds the
// generator with clockSeed, draws the exchange-constant map and the initial
// exchange-energy map, writes the surface ratio of dilution and paints both panels.
void RunLeeCommand(TLatticeState& state, TWindowPort& window, TUniformGenerator& generator,
                   std::uint32_t clockSeed);

// "Run QRF Fields": gives every site of the last sized lattice a normal random field
// of mean 0 and the standard deviation in Edit2.
void RunQrfCommand(TLatticeState& state, TWindowPort& window, TUniformGenerator& generator);

// The third command, "Run", sweeps the lattice these two prepare; it lives with the
// sweep engines (engines/hysteresiscommand.h).

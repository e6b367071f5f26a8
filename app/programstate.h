// SPDX-License-Identifier: MIT
#pragma once

#include "latticestate.h"
#include "uniformgenerator.h"

// What the window keeps for the whole program: its lattice (300 x 300 sites, all zero at
// start, allocated once) and the generator the exchange command seeds.
TLatticeState& ProgramLattice();
TUniformGenerator& ProgramGenerator();

// SPDX-License-Identifier: MIT
#pragma once

#include "commandport.h"
#include "latticestate.h"

// "Run": sweeps the applied field down and up, painting the spin maps, plotting the
// loop and writing the loop's figures; ends with every spin back at +1. Sweeps with
// the engine the program chooses by cost; RunHysteresisCommandWith (hysteresisengines.h)
// sweeps with the one asked for.
void RunHysteresisCommand(TLatticeState& state, TCommandPort& window);

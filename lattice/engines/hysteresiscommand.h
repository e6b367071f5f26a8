// SPDX-License-Identifier: MIT
#pragma once

#include "latticestate.h"
#include "windowport.h"

// "Run": sweeps the applied field down and up, painting the spin maps, plotting the
// loop and writing the loop's figures; ends with every spin back at +1. The engine is
// the program's choice by cost (hysteresisengines.h names the others).
void RunHysteresisCommand(TLatticeState& state, TWindowPort& window);

// SPDX-License-Identifier: MIT
#pragma once

#include "avalanches.h"
#include "stablelattice.h"
#include "sweepsequence.h"

// One loop of the adiabatic dynamics after the "Run" command's reads: going down from H0
// the field jumps to each next instability, where the lattice relaxes (one avalanche),
// until the next one would lie below H_min; then up from H_min to H0 the same way. The
// loop is plotted and written as the window's Run does, with one point at the start of each
// branch, one after every avalanche and one at its end; a coercive field is the field of
// the avalanche that brought the magnetization to 0 or across it. The spins are left as
// they end.
void RunAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                      TStableLattice& lattice, int loop, TAvalancheRecord& record);

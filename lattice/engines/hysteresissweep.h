// SPDX-License-Identifier: MIT
#pragma once

#include "commandport.h"
#include "latticestorage.h"
#include "sweepsequence.h"
#include "visitingsweep.h"

// The steps of the command after its reads, swept by visiting. `fieldRule(lattice, i, j, n)`
// must bring the exchange field of site (i, j) up to date from the current spins and
// return it; the program uses TSingleEntryRule, and evaluating the whole map gives the
// same results.
template <LatticeStorage Lattice, typename FieldRule>
void RunVisitingSweeps(Lattice& s, TCommandPort& window, const TSweepInputs& in,
                       FieldRule& fieldRule) {
    TVisitingSweeper<Lattice, FieldRule> sweeper(s, window, in.N, fieldRule);
    RunSweepSequence(s, window, in, fieldRule, sweeper);
}

// The whole command on the window's lattice, swept by visiting.
template <typename FieldRule>
void RunHysteresisSweep(TLatticeState& s, TCommandPort& window, FieldRule fieldRule) {
    const TSweepInputs in = ReadSweepInputs(s, window);
    RunVisitingSweeps(s, window, in, fieldRule);
}

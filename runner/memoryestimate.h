// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "runparameters.h"

// What one realization of an n x n lattice holds at its peak: the lattice state's
// site maps, the exchange command's uniform map, the sweep's own per-site bookkeeping
// and, for the first realization, its whole-lattice maps.
std::uint64_t RealizationBytes(int n);
// The same for a realization of these parameters, on the lattice it will run on: the
// compact lattice, where it runs, holds 9 bytes a site and its event-driven sweep 5
// where that fits (compactrealization.h), plus 8 bytes a field step; the realization
// that keeps its maps adds them and the spins a branch end hands over (12 a site).
std::uint64_t RealizationBytes(const TRunParameters& parameters, bool keepsMaps);

// The loop points that the runner keeps of every realization until it writes its files:
// one (field, magnetization) pair per field step, at most `steps` + 4 of them.
std::uint64_t LoopBytes(long long steps, long long realizations);

// The physical memory of this machine.
std::uint64_t PhysicalMemoryBytes();

// How many realizations may run at once within the memory: at most `requested`, fewer
// when that is what fits, 0 when not even one does. A tenth of the memory is left for
// everything else.
int ThreadsThatFit(int requested, std::uint64_t realizationBytes, std::uint64_t physicalBytes);

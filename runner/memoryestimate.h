// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

// What one realization of an n x n lattice holds at its peak: the lattice state's
// site maps, the exchange command's uniform map, the sweep's own per-site bookkeeping
// and, for the first realization, its whole-lattice maps.
std::uint64_t RealizationBytes(int n);

// The maps a realization keeps for the files until they are written: four colour maps
// and one byte a site per spin snapshot.
std::uint64_t KeptMapBytes(int n, std::size_t snapshots);

// The loop points that the runner keeps of every realization until it writes its files:
// one (field, magnetization) pair per field step, at most `steps` + 4 of them.
std::uint64_t LoopBytes(long long steps, long long realizations);

// The physical memory of this machine.
std::uint64_t PhysicalMemoryBytes();

// How many realizations may run at once within the memory: at most `requested`, fewer
// when that is what fits, 0 when not even one does. A tenth of the memory is left for
// everything else.
int ThreadsThatFit(int requested, std::uint64_t realizationBytes, std::uint64_t physicalBytes);

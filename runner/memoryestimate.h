// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

#include "dynamicsoptions.h"
#include "protocoloptions.h"
#include "runparameters.h"

// Byte counts saturate at UINT64_MAX instead of wrapping, so an absurd request is refused
// rather than passed as a small number.
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b);
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b);

// What one realization of an n x n lattice holds at its peak: the lattice state's
// site maps, the exchange command's uniform map, the sweep's own per-site bookkeeping
// and, for the first realization, its whole-lattice maps.
std::uint64_t RealizationBytes(int n);
// The same for a realization of these parameters, on the lattice it will run on: the
// compact lattice, where it runs, holds 9 bytes a site and its event-driven sweep 5
// where that fits (compactrealization.h), plus 8 bytes a field step; the realization
// that keeps its maps adds them and the spins a branch end hands over (12 a site).
std::uint64_t RealizationBytes(const TRunParameters& parameters, bool keepsMaps);

// The same for the relaxed and adiabatic dynamics on an n x n lattice: the window's
// lattice they run on (of n + 1 for a torus) and their own per-site bookkeeping.
std::uint64_t DynamicsRealizationBytes(int n, const TDynamicsOptions& dynamics);
// The same for a realization of these parameters, on the lattice it will run on: where the
// sorted-list dynamics run (dynamicsrealization.h), the compact lattice with their order,
// 13.25 bytes a site, the spins the field protocols keep, and the maps of the realization
// that keeps them.
std::uint64_t DynamicsRealizationBytes(const TRunParameters& parameters,
                                       const TDynamicsOptions& dynamics, bool withProtocols,
                                       bool keepsMaps);

// What a realization keeps until the files are written: its loop points (those of the
// adiabatic dynamics apart: a point an avalanche, kept in a few bytes each) and the
// avalanches of --avalanches all.
struct TKeptItems {
    std::uint64_t LoopPoints = 0;
    std::uint64_t AvalanchePoints = 0;
    std::uint64_t Avalanches = 0;
};
// At most `steps` + 4 points a loop. The adiabatic dynamics record a point an avalanche;
// a branch has at most N x N of them (each reverses a spin at least, and with exchange
// constants >= 0 no spin reverses twice in a branch), a bound reached only when the
// disorder far exceeds the exchange and the fields reach every random field. The count
// expected is the bound times the share of spins the disorder makes reverse alone,
// sd / (sd + 4), and the share of random fields within reach of the field range and the
// four neighbours, P(|h| <= max(|H0|, |H_min|) + 4): above every count measured from sd
// 0.5 to 1000 (by 1.3 to 2 times at the default disorder).
TKeptItems KeptItems(const TRunParameters& parameters, const TDynamicsOptions& dynamics);

// The points the field protocols keep a realization, each counted as a loop point: every
// cell of the reversal curves' grid (COUNT curves of at most steps / 2 + 2 fields), the
// minor loops' points (two branches of at most steps / 2 + 2 fields a loop) and a point a
// field of the sequence.
std::uint64_t ProtocolPoints(const TRunParameters& parameters, const TProtocolOptions& protocols);

// What the runner keeps of every realization until it writes its files and summary:
// the result with its loop points and avalanches, the copies the summary and the files
// make of them and, with files, their texts and the journal's archive. Measured
// (tests/runner/programs/runner_memory_test.sh checks it against a run's peak).
std::uint64_t KeptBytes(const TKeptItems& items, long long realizations, bool withFiles);

// The memory this process may still take: the smaller of the machine's available memory
// and what its address-space and data limits (ulimit -v, ulimit -d) leave.
std::uint64_t AvailableMemoryBytes();

// What each running thread costs besides its realization under an address-space limit
// (its stack and its allocator arena's reservation); nothing without one.
std::uint64_t ThreadOverheadBytes();

// How many realizations may run at once within the memory: at most `requested`, fewer
// when that is what fits, 0 when not even one does. A tenth of the memory is left for
// everything else.
int ThreadsThatFit(int requested, std::uint64_t realizationBytes, std::uint64_t physicalBytes);

// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "dynamicsoptions.h"
#include "headlessport.h"
#include "numericmaps.h"
#include "realizationseed.h"
#include "runparameters.h"

// One realization: "Run LEE Constants" with the generator seeded with `seed`, then
// "Run QRF Fields" and "Run", on a fresh lattice of the study's size. With `keepMaps`
// the result holds the whole-lattice maps, the numbers behind them and the spin
// snapshots asked for. Throws the command's CommandError, or TStopRequested when asked
// to stop. Runs on the compact lattice where that gives the same results
// (compactrealization.h) and no spin snapshot is asked for. The seed of realization r
// of a study with seed S is RealizationSeed(S, r) (lattice/realizationseed.h).
TRealizationResult RunRealization(const TRunParameters& parameters, std::uint32_t seed,
                                  bool keepMaps, const std::atomic<bool>* stopRequested,
                                  const std::vector<TSnapshotRequest>& snapshots = {});

// The same on the window's lattice and its command code, whatever the parameters.
TRealizationResult RunWindowRealization(const TRunParameters& parameters, std::uint32_t seed,
                                        bool keepMaps, const std::atomic<bool>* stopRequested,
                                        const std::vector<TSnapshotRequest>& snapshots = {});

// The random fields and exchange constants of the realization with this seed, exactly the
// doubles its lattice held: "Run LEE Constants" and "Run QRF Fields" again, which cost a
// fraction of the whole realization. The files are written from them, so that results
// need not carry 16 bytes a site between ranks and through the journal.
// A torus (`edges` periodic) of N takes the generated N x N block of the (N + 1) lattice.
// On the compact lattice where it fits (9 bytes a site besides the 16 of the numbers).
TNumericMaps LatticeNumbers(const TRunParameters& parameters, std::uint32_t seed,
                            TEdges edges = TEdges::Copied);

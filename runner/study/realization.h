// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "headlessport.h"
#include "numericmaps.h"
#include "realizationseed.h"
#include "runparameters.h"

// One realization: "Run LEE Constants" with the generator seeded with `seed`, then
// "Run QRF Fields" and "Run", on a fresh lattice of the study's size. With `keepMaps`
// the result holds the whole-lattice maps, the numbers behind them and the spin
// snapshots asked for. Throws the command's CommandError, or TStopRequested when asked
// to stop. The seed of realization r of a study with seed S is RealizationSeed(S, r)
// (lattice/realizationseed.h).
TRealizationResult RunRealization(const TRunParameters& parameters, std::uint32_t seed,
                                  bool keepMaps, const std::atomic<bool>* stopRequested,
                                  const std::vector<TSnapshotRequest>& snapshots = {});

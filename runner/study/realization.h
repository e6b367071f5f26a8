// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "headlessport.h"
#include "runparameters.h"

// One realization: "Run LEE Constants" with the generator seeded with `seed`, then
// "Run QRF Fields" and "Run", on a fresh lattice of the study's size. Throws the
// command's CommandError, or TStopRequested when asked to stop. Runs on the compact
// lattice where that gives the same results (compactrealization.h).
TRealizationResult RunRealization(const TRunParameters& parameters, std::uint32_t seed,
                                  bool keepMaps, const std::atomic<bool>* stopRequested);

// The same on the window's lattice and its command code, whatever the parameters.
TRealizationResult RunWindowRealization(const TRunParameters& parameters, std::uint32_t seed,
                                        bool keepMaps, const std::atomic<bool>* stopRequested);

// The seed of realization r of a study with seed S: S + r modulo 2^32.
inline std::uint32_t RealizationSeed(std::uint32_t studySeed, long long realization) {
    return static_cast<std::uint32_t>(studySeed + static_cast<std::uint64_t>(realization));
}

// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "dynamicsoptions.h"
#include "protocoloptions.h"
#include "realizationseed.h"
#include "runparameters.h"

// The realizations of one set of parameters: a whole run, or one point of a scan.
struct TStudy {
    TRunParameters Parameters;
    std::uint32_t Seed = 0;
    long long Realizations = 1;
    int Threads = 1;
    bool KeepMapsOfFirst = false;  // whole-lattice maps of realization 0
    bool KeepMapsOfEvery = false;  // --maps all: of every realization
    // Realization r takes seed number FirstSeedIndex + r of the run's sequence: 0 for every
    // point of a scan with common random numbers, p x R for point p with --independent-points.
    std::uint64_t FirstSeedIndex = 0;
    bool IndependentPoints = false;
    TDynamicsOptions Dynamics;   // the window's unless asked otherwise
    TProtocolOptions Protocols;  // beside the major loop, with the relaxed or adiabatic dynamics

    std::uint32_t SeedOf(long long realization) const {
        return RealizationSeed(Seed, FirstSeedIndex + static_cast<std::uint64_t>(realization));
    }
};

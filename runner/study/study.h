// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "dynamicsoptions.h"
#include "runparameters.h"

// The realizations of one set of parameters: a whole run, or one point of a scan.
struct TStudy {
    TRunParameters Parameters;
    std::uint32_t Seed = 0;
    long long Realizations = 1;
    int Threads = 1;
    bool KeepMapsOfFirst = false;
    TDynamicsOptions
        Dynamics;  // the window's unless asked otherwise  // whole-lattice maps of realization 0
};

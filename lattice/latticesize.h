// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "checkedarith.h"

// A lattice size read from its parameter must fit the maps: 1..capacity (300 in the window).
// Anything else is refused with a message naming the parameter's text.
inline std::int32_t CheckLatticeSize(std::int32_t n, const std::string& boxText, int capacity) {
    if (n < 1 || n > capacity) {
        throw CommandError("'" + boxText + "' is not a valid lattice size: use 1 to " +
                           std::to_string(capacity));
    }
    return n;
}

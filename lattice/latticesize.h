#pragma once

#include <cstdint>
#include <string>

#include "checkedarith.h"
#include "sitemap.h"

// A lattice size read from Edit5 must fit the maps: 1..300. Anything else is
// refused with a message naming the box's text.
inline std::int32_t CheckLatticeSize(std::int32_t n, const std::string& boxText) {
    if (n < 1 || n > MaxLatticeSize) {
        throw CommandError("'" + boxText + "' is not a valid lattice size: use 1 to 300");
    }
    return n;
}

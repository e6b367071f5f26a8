// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "latticestate.h"

// A fresh, all-zero lattice state on the heap (it is several megabytes).
inline std::unique_ptr<TLatticeState> FreshLattice() {
    return std::make_unique<TLatticeState>();
}

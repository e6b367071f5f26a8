// SPDX-License-Identifier: MIT
#include "fieldbound.h"

#include <algorithm>
#include <cmath>

namespace {

// The polar method's deviates stay below sqrt(-2 ln 2^-62) = 9.28 in magnitude.
constexpr long double DeviateBound = 10.0L;

}  // namespace

long double LocalFieldBound(long double enhancement, long double standardDeviation) {
    const long double exchange =
        std::max(1.0L, std::fabs(static_cast<long double>(static_cast<double>(enhancement))));
    return 4.0L * exchange + DeviateBound * std::fabs(standardDeviation);
}

bool FieldFitsLattice(double field, long double localFieldBound) {
    // The store's own test, on the largest sum any site can form.
    return std::isfinite(
        static_cast<double>(localFieldBound + std::fabs(static_cast<long double>(field))));
}

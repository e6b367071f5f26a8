#pragma once

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "latticestate.h"

// Whether every sum of up to four terms +-c, with c an exchange constant of the
// sites 1..n+1 x 1..n+1 (all a neighbour-sum term can read), is exact in double.
// It is when all constants are whole multiples of one power of two 2^q and smaller
// than 2^(q + 50): four of them then add up to less than 2^(q + 53). Such sums round
// to the same double at extended precision, so they can be formed in double.
inline bool NeighbourSumsExactInDouble(const TLatticeState& s, int n) {
    const int last = n + 1 <= MaxLatticeSize ? n + 1 : MaxLatticeSize;
    int lowestBit = INT_MAX;   // q: exponent of the lowest set bit over all constants
    int highestBit = INT_MIN;  // exponent of the highest set bit
    for (int i = 1; i <= last; ++i) {
        for (int j = 1; j <= last; ++j) {
            const double c = s.Exchange(i, j);
            if (c == 0.0) {
                continue;
            }
            if (!std::isfinite(c)) {
                return false;
            }
            int exponent = 0;
            // |c| = m * 2^(exponent - 53) with m a whole number below 2^53.
            const auto mantissa =
                static_cast<std::uint64_t>(std::ldexp(std::frexp(std::fabs(c), &exponent), 53));
            const int low = exponent - 53 + std::countr_zero(mantissa);
            lowestBit = low < lowestBit ? low : lowestBit;
            highestBit = exponent > highestBit ? exponent : highestBit;
        }
    }
    return lowestBit == INT_MAX || highestBit - lowestBit <= 50;
}

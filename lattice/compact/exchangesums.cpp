// SPDX-License-Identifier: MIT
#include "exchangesums.h"

#include "checkedarith.h"

// Fills the three tables by unpacking each index two bits at a time: bit 1 of a code picks the
// enhancement over 1, bit 0 picks spin -1 over +1.
TExchangeSums::TExchangeSums(double enhancement) {
    const auto term = [&](unsigned code) {
        const double exchange = (code & 2u) != 0 ? enhancement : 1.0;
        const double spin = (code & 1u) != 0 ? -1.0 : 1.0;
        return static_cast<long double>(exchange) * spin;
    };
    for (unsigned c = 0; c < 16; ++c) {
        Two[c] = StoreDouble(term(c & 3u) + term(c >> 2));
    }
    for (unsigned c = 0; c < 64; ++c) {
        // The last shift needs no mask, since c < 64 leaves two bits. For c = 38 (binary 100110)
        // the codes are 2, 1, 2, giving K - 1 + K.
        Three[c] = StoreDouble(term(c & 3u) + term((c >> 2) & 3u) + term(c >> 4));
    }
    for (unsigned c = 0; c < 256; ++c) {
        Four[c] =
            StoreDouble(term(c & 3u) + term((c >> 2) & 3u) + term((c >> 4) & 3u) + term(c >> 6));
    }
}

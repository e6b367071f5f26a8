// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "commandport.h"

// The sign of a local field, which is all a flip decision reads: the product of two
// local fields is negative when both are nonzero of opposite sign, positive when both
// are nonzero of the same sign. Ordered as the values are.
enum class TFieldSign : std::uint8_t { Negative = 0, Zero = 1, Positive = 2 };

// Sign tests of a product of two doubles without forming it: negative means both
// nonzero and of opposite sign, positive both nonzero and of the same sign.
namespace hysteresis_detail {
inline bool ProductNegative(double a, double b) {
    return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0);
}
inline bool ProductPositive(double a, double b) {
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}
}  // namespace hysteresis_detail

inline TFieldSign SignOf(double value) {
    return static_cast<TFieldSign>(static_cast<int>(value >= 0.0) + static_cast<int>(value > 0.0));
}

// The decisions below read the two signs of a site as one of nine pairs: bit
// 3 x prev + local of a mask says yes. They are tables rather than tests because the
// signs are as good as random from one site to the next, and a branch on them would be
// mispredicted half the time.
namespace field_sign_detail {

inline unsigned PairBit(TFieldSign prev, TFieldSign local) {
    return 3u * static_cast<unsigned>(prev) + static_cast<unsigned>(local);
}

// Going down, a spin flips when the product is negative: (-, +) or (+, -).
inline constexpr unsigned DescendingFlips = (1u << 2) | (1u << 6);
// Going up, it stays only when the product is positive: (-, -) or (+, +).
inline constexpr unsigned AscendingFlips = 0x1FFu & ~((1u << 0) | (1u << 8));
// Settled: equal signs, and going up not zero.
inline constexpr unsigned DescendingSettled = (1u << 0) | (1u << 4) | (1u << 8);
inline constexpr unsigned AscendingSettled = (1u << 0) | (1u << 8);

}  // namespace field_sign_detail

// Step 1 of a visit from the signs of PrevLocalField and LocalField: going down a
// zero product keeps the spin, going up it reverses it.
inline bool FlipsAt(TSweepBranch branch, TFieldSign prev, TFieldSign local) {
    using namespace field_sign_detail;
    const unsigned mask = branch == TSweepBranch::Descending ? DescendingFlips : AscendingFlips;
    return ((mask >> PairBit(prev, local)) & 1u) != 0;
}

// Whether a visit that finds these signs and a local field of the same sign changes
// nothing: no flip, and the signs stay as they are. On the ascending branch a zero
// local field reverses the spin at every visit.
inline bool Settled(TSweepBranch branch, TFieldSign prev, TFieldSign local) {
    using namespace field_sign_detail;
    const unsigned mask = branch == TSweepBranch::Descending ? DescendingSettled : AscendingSettled;
    return ((mask >> PairBit(prev, local)) & 1u) != 0;
}

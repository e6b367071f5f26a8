// SPDX-License-Identifier: MIT
#pragma once

#include <array>

// Every value the neighbour-sum rule can give on a lattice whose exchange constants are
// 1 or K and whose spins are +1 or -1. A term is one of four (J x S for J in {1, K}, S in
// {+1, -1}), named by its two-bit code (compact_site::TermCode); a sum of two, three or
// four terms is indexed by their codes in the rule's order of addition, the first term
// in the lowest bits. Each entry is formed as the rule forms it: terms multiplied and
// added left to right at extended precision, rounded to double once. So a lookup gives
// the rule's value bit for bit.
struct TExchangeSums {
    // Throws the rule's CommandError when a sum overflows the double range.
    explicit TExchangeSums(double enhancement = 1.0);

    std::array<double, 16> Two{};    // corner: next in row + next row
    std::array<double, 64> Three{};  // first row or first column
    std::array<double, 256> Four{};  // interior: previous, next in row, previous, next row
};

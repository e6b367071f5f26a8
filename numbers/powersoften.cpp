// SPDX-License-Identifier: MIT
#include "powersoften.h"

#include "extendedbits.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace {

// An integer as a 64-bit significand and a power of two, rounded to nearest with ties to
// even from the exact integer.
long double RoundToExtended(const std::vector<std::uint32_t>& digits) {
    // digits holds the integer little-endian in base 2^32, the top word nonzero.
    const int topBits = 32 - std::countl_zero(digits.back());
    const long long bitLength = static_cast<long long>(digits.size() - 1) * 32 + topBits;
    auto bitAt = [&](long long index) {
        return (digits[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1U;
    };
    const long long dropped = bitLength > 64 ? bitLength - 64 : 0;
    std::uint64_t significand = 0;
    for (long long index = bitLength - 1; index >= dropped; --index) {
        significand = (significand << 1) | bitAt(index);
    }
    if (dropped > 0 && bitAt(dropped - 1) != 0) {
        bool sticky = false;
        for (long long index = dropped - 2; index >= 0 && !sticky; --index) {
            sticky = bitAt(index) != 0;
        }
        if (sticky || (significand & 1U) != 0) {
            ++significand;
            if (significand == 0) {  // carried out of 64 bits: 2^64
                return PowerOfTwo(static_cast<int>(dropped) + 64);
            }
        }
    }
    if (dropped == 0) {
        return static_cast<long double>(significand);  // exact: at most 64 bits
    }
    return ExtendedFromParts(significand, static_cast<int>(dropped) + 63);
}

std::array<long double, LargestFinitePowerOfTen + 1> BuildTable() {
    std::array<long double, LargestFinitePowerOfTen + 1> table{};
    std::vector<std::uint32_t> power{1};
    for (int k = 0; k <= LargestFinitePowerOfTen; ++k) {
        table[static_cast<std::size_t>(k)] = RoundToExtended(power);
        std::uint64_t carry = 0;
        for (std::uint32_t& word : power) {
            const std::uint64_t product = std::uint64_t{word} * 10U + carry;
            word = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) {
            power.push_back(static_cast<std::uint32_t>(carry));
        }
    }
    return table;
}

}  // namespace

long double NearestPowerOfTen(int k) {
    static const std::array<long double, LargestFinitePowerOfTen + 1> table = BuildTable();
    return table[static_cast<std::size_t>(k)];
}

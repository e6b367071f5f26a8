// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstring>

// The x87 extended format as its parts: value = significand / 2^63 * 2^exponent, the
// significand's top bit being the explicit integer bit. Building and taking apart a
// value this way is exact and involves no arithmetic.
struct ExtendedParts {
    std::uint64_t significand;
    std::uint16_t signAndBiasedExponent;
};

inline ExtendedParts PartsOf(long double value) {
    ExtendedParts parts{};
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &value, sizeof(long double));
    std::memcpy(&parts.significand, bytes, 8);
    std::memcpy(&parts.signAndBiasedExponent, bytes + 8, 2);
    return parts;
}

// A positive normal value: significand with its top bit set, exponent of that top bit
// in -16382..16383.
inline long double ExtendedFromParts(std::uint64_t significand, int exponent) {
    const auto biased = static_cast<std::uint16_t>(exponent + 16383);
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &significand, 8);
    std::memcpy(bytes + 8, &biased, 2);
    long double value = 0.0L;
    std::memcpy(&value, bytes, sizeof(long double));
    return value;
}

inline long double PowerOfTwo(int exponent) {
    return ExtendedFromParts(std::uint64_t{1} << 63, exponent);
}

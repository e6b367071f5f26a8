// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <random>

// The program's one source of uniform reals in [0, 1): a 32-bit Mersenne Twister
// whose every output is divided by 2^32, so the resolution is 2^-32. The exchange
// command seeds it; the random-field command continues its sequence.
class TUniformGenerator {
public:
    void Seed(std::uint32_t seed) { Engine.seed(seed); }
    double NextUniform() { return static_cast<double>(Engine()) / 4294967296.0; }

private:
    std::mt19937 Engine;
};

// The time of day of the system clock (UTC) in milliseconds, the exchange command's seed.
std::uint32_t MillisecondsOfDayUtc();

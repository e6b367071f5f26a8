// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdlib>

// What the differential tests share: how many random cases a build runs, and the picks
// a case maker draws from its own seeded generator (a fixed seed per case, so a failing
// case is found again by its index).

// Release builds run every case; sanitizer builds, many times slower, a share of them.
// EB_DIFFERENTIAL_CASES overrides both, to search longer or to rerun quickly.
inline int DifferentialCaseCount(int release, [[maybe_unused]] int sanitized) {
    if (const char* text = std::getenv("EB_DIFFERENTIAL_CASES")) {
        return std::atoi(text);
    }
#ifdef EB_SANITIZED_BUILD
    return sanitized;
#else
    return release;
#endif
}

// Uniform picks from a generator: a number below a bound, a chance in percent, one of a
// list. Every pick takes exactly one draw, so a case depends only on its seed.
template <typename TGenerator>
class TRandomPicks {
public:
    explicit TRandomPicks(typename TGenerator::result_type seed) : Random(seed) {}

    int Below(int bound) { return static_cast<int>(Random() % static_cast<unsigned>(bound)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, std::size_t Count>
    T OneOf(const T (&values)[Count]) {
        return values[Below(static_cast<int>(Count))];
    }

    TGenerator Random;
};

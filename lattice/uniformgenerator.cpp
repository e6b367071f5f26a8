// SPDX-License-Identifier: MIT
#include "uniformgenerator.h"

#include <chrono>

// Subtracts the start of the UTC day, giving 0 to 86399999; 00:00:01.5 gives 1500.
std::uint32_t MillisecondsOfDayUtc() {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    const auto sinceMidnight = now - floor<days>(now);
    return static_cast<std::uint32_t>(sinceMidnight.count());
}

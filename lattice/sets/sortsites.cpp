// SPDX-License-Identifier: MIT
#include "sortsites.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace {

// Sorts short arrays by comparison and longer ones by counting passes from the lowest digit to the
// highest, each pass swapping the array with the scratch.
constexpr int DigitBits = 11;
constexpr std::size_t Digits = std::size_t{1} << DigitBits;
// Below this many a pass's counters cost more than the comparisons save.
constexpr std::size_t SmallArray = 1024;

}  // namespace

void SortSites(std::vector<std::uint32_t>& sites, std::uint64_t bound,
               std::vector<std::uint32_t>& scratch) {
    if (sites.size() < SmallArray || bound <= 1) {
        std::sort(sites.begin(), sites.end());
        return;
    }
    // A bound of 5000 gives 13 bits, hence two passes, at shifts 0 and 11.
    const int bits = std::bit_width(bound - 1);
    scratch.resize(sites.size());
    std::array<std::uint32_t, Digits> start{};
    for (int shift = 0; shift < bits; shift += DigitBits) {
        start.fill(0);
        for (const std::uint32_t site : sites) {
            ++start[(site >> shift) & (Digits - 1)];
        }
        // Counts 2, 0, 3 become first positions 0, 2, 2.
        std::uint32_t sum = 0;
        for (std::uint32_t& s : start) {
            const std::uint32_t count = s;
            s = sum;
            sum += count;
        }
        // Equal digits keep their order, which preserves the work of the lower passes.
        for (const std::uint32_t site : sites) {
            scratch[start[(site >> shift) & (Digits - 1)]++] = site;
        }
        sites.swap(scratch);
    }
}

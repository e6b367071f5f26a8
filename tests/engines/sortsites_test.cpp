// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "sortsites.h"

// Sizes on both sides of the switch to digits, bounds that need one to three passes of
// 11 bits (an odd count leaves the result in the other array), and arrays full of repeats.
TEST(SortSites, AgreesWithAComparisonSort) {
    std::mt19937_64 random(11);
    struct Case {
        std::size_t size;
        std::uint64_t bound;
    };
    const std::vector<Case> cases = {
        {0, 10},          {1, 1},         {1023, 1u << 20},       {1024, 1u << 20},
        {5000, 2},        {5000, 2048},   {5000, 2049},           {20000, 1u << 22},
        {20000, 1u << 22 | 1}, {70000, std::uint64_t{1} << 31}, {70000, 0xffffffffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " sites below " << c.bound);
        std::uniform_int_distribution<std::uint64_t> below(0, c.bound - 1);
        std::vector<std::uint32_t> sites(c.size);
        for (std::uint32_t& site : sites) {
            site = static_cast<std::uint32_t>(below(random));
        }
        std::vector<std::uint32_t> expected = sites;
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint32_t> scratch{7, 7, 7};
        SortSites(sites, c.bound, scratch);
        EXPECT_EQ(sites, expected);
    }
}

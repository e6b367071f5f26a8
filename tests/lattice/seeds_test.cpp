// SPDX-License-Identifier: MIT
// The seeds of realizations: the golden-ratio stride keeps nearby studies apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "realizationseed.h"

namespace {

std::set<std::uint32_t> StudySeeds(std::uint32_t seed, std::uint64_t realizations) {
    std::set<std::uint32_t> seeds;
    for (std::uint64_t r = 0; r < realizations; ++r) {
        seeds.insert(RealizationSeed(seed, r));
    }
    return seeds;
}

TEST(RealizationSeeds, RealizationZeroKeepsTheSeedAndTheStrideWraps) {
    EXPECT_EQ(RealizationSeed(7, 0), 7u);
    EXPECT_EQ(RealizationSeed(7, 1), 7u + 2654435769u);
    EXPECT_EQ(RealizationSeed(4294967294u, 2), 1013904240u);
    // Point p's realization r of R with --independent-points: index p x R + r.
    EXPECT_EQ(RealizationSeed(1, 3 * 64 + 5), static_cast<std::uint32_t>(1 + 197ull * 2654435769ull));
}

// Seeds 1 and 2 with 64 realizations share none (with seeds S + r they shared 63).
TEST(RealizationSeeds, SeedsOneAndTwoShareNoRealization) {
    const std::set<std::uint32_t> one = StudySeeds(1, 64);
    const std::set<std::uint32_t> two = StudySeeds(2, 64);
    EXPECT_EQ(one.size(), 64u);
    std::vector<std::uint32_t> shared;
    std::set_intersection(one.begin(), one.end(), two.begin(), two.end(),
                          std::back_inserter(shared));
    EXPECT_TRUE(shared.empty()) << shared.size() << " shared";
}

// The gaps that realizationseed.h states: two studies of R realizations whose seeds differ
// by d share one exactly when some k < R has k x stride within d of a multiple of 2^32.
TEST(RealizationSeeds, NearbySeedsShareNoneForAMillionRealizations) {
    std::uint32_t nearest = UINT32_MAX;
    const auto gapUpTo = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t k = from; k < to; ++k) {
            const std::uint32_t v = RealizationSeed(0, k);
            nearest = std::min({nearest, v, static_cast<std::uint32_t>(0u - v)});
        }
        return nearest;
    };
    EXPECT_EQ(gapUpTo(1, 328757), 11703u);
    EXPECT_EQ(gapUpTo(328757, 732539), 5738u);
    EXPECT_EQ(gapUpTo(732539, 1000000), 227u);
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "rankset.h"

namespace {

// Takes everything out, inserting more as a sweep does: ranks after the one taken.
TEST(RankSet, TakesOutInOrderWithInsertionsOnTheWay) {
    // The fixed seed gives the same ranks and insertions on each run, so a failure repeats.
    std::mt19937 random(7);
    // The counts lie just below, at and just above 64 and 64 * 64 = 4096, and 300000 is beyond 64
    // * 64 * 64 = 262144.
    for (const std::size_t count : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300000u}) {
        for (int round = 0; round < 4; ++round) {
            TRankSet set(count);
            std::set<std::uint32_t> model;
            // Between 1 and min(count, 200) draws; repeated ranks are allowed, and the model keeps
            // one of each.
            const std::size_t inserts = 1 + random() % (count < 200 ? count : 200);
            for (std::size_t k = 0; k < inserts; ++k) {
                const auto rank = static_cast<std::uint32_t>(random() % count);
                set.Insert(rank);
                model.insert(rank);
            }
            std::vector<std::uint32_t> taken;
            set.TakeEach([&](std::uint32_t rank) {
                taken.push_back(rank);
                // Now and then a later rank, near (same word) or far.
                if (random() % 3 == 0 && rank + 1 < count) {
                    // The condition above keeps count - rank - 1 at 1 or more, so the modulo is
                    // defined. With count 65 and rank 63 the far draw gives 64, while the near one
                    // may reach 127, which the next check drops.
                    const std::uint32_t later =
                        rank + 1 +
                        static_cast<std::uint32_t>(random() %
                                                   (random() % 2 ? 64 : count - rank - 1));
                    if (later < count) {
                        set.Insert(later);
                        if (!model.count(later)) {
                            model.insert(later);
                        }
                    }
                }
            });
            // Everything inserted comes out once, in increasing order.
            EXPECT_EQ(taken, std::vector<std::uint32_t>(model.begin(), model.end())) << count;
            int left = 0;
            // A second pass finds nothing, since taking a rank also removes it.
            set.TakeEach([&](std::uint32_t) { ++left; });
            EXPECT_EQ(left, 0);
        }
    }
}

TEST(RankSet, ClearEmptiesIt) {
    TRankSet set(10000);
    for (std::uint32_t rank : {0u, 1u, 63u, 64u, 4095u, 4096u, 9999u}) {
        set.Insert(rank);
    }
    set.Clear();
    // 17 shares its group of 64 with the cleared 0, 1 and 63, so a bit left there would show up in
    // taken.
    set.Insert(17);
    std::vector<std::uint32_t> taken;
    set.TakeEach([&](std::uint32_t rank) { taken.push_back(rank); });
    EXPECT_EQ(taken, std::vector<std::uint32_t>{17});
}

}  // namespace

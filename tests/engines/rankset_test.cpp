// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "rankset.h"

namespace {

// Takes everything out, inserting more as a sweep does: ranks after the one taken.
TEST(RankSet, TakesOutInOrderWithInsertionsOnTheWay) {
    std::mt19937 random(7);
    for (const std::size_t count : {1u, 63u, 64u, 65u, 4095u, 4096u, 4097u, 300000u}) {
        for (int round = 0; round < 4; ++round) {
            TRankSet set(count);
            std::set<std::uint32_t> model;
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
            set.TakeEach([&](std::uint32_t) { ++left; });
            EXPECT_EQ(left, 0);
        }
    }
}

// Before a word's ranks are taken, the look-ahead is told the ranks present in it then:
// every one of them is taken, and only ranks inserted during the word are not announced.
TEST(RankSet, AnnouncesEachWordBeforeTakingIt) {
    TRankSet set(1000);
    for (const std::uint32_t rank : {3u, 5u, 64u, 127u, 640u}) {
        set.Insert(rank);
    }
    std::vector<std::uint32_t> announced, taken;
    set.TakeEach(
        [&](std::uint32_t rank) {
            taken.push_back(rank);
            if (rank == 5) {
                set.Insert(9);  // same word, after the announcement
            }
        },
        [&](std::uint32_t first, std::uint64_t bits) {
            EXPECT_EQ(first % 64, 0u);
            for (; bits != 0; bits &= bits - 1) {
                announced.push_back(first + static_cast<std::uint32_t>(__builtin_ctzll(bits)));
            }
            // Nothing of the word was taken before its announcement.
            EXPECT_TRUE(taken.empty() || taken.back() < first);
        });
    EXPECT_EQ(announced, (std::vector<std::uint32_t>{3, 5, 64, 127, 640}));
    EXPECT_EQ(taken, (std::vector<std::uint32_t>{3, 5, 9, 64, 127, 640}));
}

// A ring set, band after band as the banded sweep uses it: ranks of the band being taken,
// of the next band and of the last bands go in, before and while a band is taken, and
// each band gives exactly its own ranks, in order, announced by their own ranks.
TEST(RankSet, RingSetGivesEachBandItsOwnRanks) {
    constexpr int bandShift = 1;  // 128 ranks a band
    constexpr std::uint32_t bandRanks = 64u << bandShift;
    for (const std::size_t bands : {1u, 2u, 5u, 20u}) {
        const std::size_t tailBand = bands > 2 ? bands - 2 : 0;
        std::mt19937 random(static_cast<unsigned>(bands));
        TRankSet set = TRankSet::Ring(bandShift, tailBand);
        std::set<std::uint32_t> model;
        const auto insert = [&](std::size_t band, std::uint32_t from) {
            if (band < bands) {
                const auto rank = static_cast<std::uint32_t>(band * bandRanks) + from +
                                  static_cast<std::uint32_t>(random() % (bandRanks - from));
                set.Insert(rank);
                model.insert(rank);
            }
        };
        for (std::size_t band = 0; band < bands; ++band) {
            for (int k = 0; k < 6; ++k) {
                insert(band, 0);
                insert(band + 1, 0);
                insert(bands - 1, 0);
            }
            const std::uint32_t first = static_cast<std::uint32_t>(band) * bandRanks;
            const std::uint32_t end = first + bandRanks;
            std::vector<std::uint32_t> taken, announced;
            const std::vector<std::uint32_t> expected(model.lower_bound(first),
                                                      model.lower_bound(end));
            std::set<std::uint32_t> expectedAll(expected.begin(), expected.end());
            set.TakeRange(
                first, end,
                [&](std::uint32_t rank) {
                    taken.push_back(rank);
                    if (random() % 2 == 0 && rank + 1 < end) {
                        const std::uint32_t later =
                            rank + 1 + static_cast<std::uint32_t>(random() % (end - rank - 1));
                        set.Insert(later);
                        model.insert(later);
                        expectedAll.insert(later);
                    }
                    insert(band + 1, 0);
                },
                [&](std::uint32_t from, std::uint64_t bits) {
                    for (; bits != 0; bits &= bits - 1) {
                        announced.push_back(from +
                                            static_cast<std::uint32_t>(__builtin_ctzll(bits)));
                    }
                });
            EXPECT_EQ(taken, std::vector<std::uint32_t>(expectedAll.begin(), expectedAll.end()))
                << bands << " bands, band " << band;
            for (const std::uint32_t rank : announced) {
                EXPECT_TRUE(expectedAll.count(rank)) << rank;
            }
            for (const std::uint32_t rank : expected) {
                EXPECT_TRUE(std::count(announced.begin(), announced.end(), rank)) << rank;
            }
            model.erase(model.lower_bound(first), model.lower_bound(end));
        }
        EXPECT_TRUE(model.empty());
    }
}

TEST(RankSet, ClearEmptiesIt) {
    TRankSet set(10000);
    for (std::uint32_t rank : {0u, 1u, 63u, 64u, 4095u, 4096u, 9999u}) {
        set.Insert(rank);
    }
    set.Clear();
    set.Insert(17);
    std::vector<std::uint32_t> taken;
    set.TakeEach([&](std::uint32_t rank) { taken.push_back(rank); });
    EXPECT_EQ(taken, std::vector<std::uint32_t>{17});
}

}  // namespace

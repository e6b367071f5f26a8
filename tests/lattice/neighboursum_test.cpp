// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "latticefixture.h"
#include "neighboursum.h"

namespace {

// Checks the passes that add up constant times spin over the neighbours of each site, using maps
// filled by hand. The table test puts a few deviating values into an all-1 block, runs the field
// or the energy form, and compares every entry with the all-up value or the listed change. The
// other tests cover sizes 2 and 1, the precision of the sum and its overflow. For N above 1, sums
// are formed in rows and columns 1 to N - 1, and the last row and column are copies of the first.
struct TSiteValue {
    int I;
    int J;
    double Expected;
};

// The all-up, all-1 map of N = 5: 2 at the corners, 3 on the other edge sites, 4 inside.
double AllUpValue(int i, int j) {
    const int edges = (i == 1 || i == 5) + (j == 1 || j == 5);
    return 4.0 - edges;
}

// Energy selects the form that also multiplies by the site's own spin. Changed must list copied
// entries too, since an unlisted entry is expected to keep its all-up value.
struct TNeighbourCase {
    std::string Name;
    bool Energy;
    std::vector<TSiteValue> Exchange;  // constants other than 1
    std::vector<TSiteValue> Spins;     // spins other than +1
    std::vector<TSiteValue> Changed;   // entries that differ from the all-up map
};

TEST(NeighbourSum, EdgeCasesOnFiveByFive) {
    // With 10 at (1, 3), the sums at (1, 2) and (1, 4) become 1 + 1 + 10 = 12, and (5, 2) and (5,
    // 4) change only as copies of row 1. With 10 at (5, 3), just (4, 3) reads it. Reversing (3, 3)
    // lowers each neighbour by 2 and turns its own energy into -4.
    const std::vector<TNeighbourCase> cases = {
        {"all up", false, {}, {}, {}},
        {"all up, energy form", true, {}, {}, {}},
        {"enhanced interior site",
         false,
         {{3, 3, 10}},
         {},
         {{2, 3, 13}, {4, 3, 13}, {3, 2, 13}, {3, 4, 13}}},
        {"enhanced first-row site",
         false,
         {{1, 3, 10}},
         {},
         {{1, 2, 12}, {1, 4, 12}, {2, 3, 13}, {5, 2, 12}, {5, 4, 12}}},
        {"enhanced last-row site", false, {{5, 3, 10}}, {}, {{4, 3, 13}}},
        {"reversed corner", false, {}, {{1, 1, -1}}, {{1, 2, 1}, {2, 1, 1}, {5, 2, 1}, {2, 5, 1}}},
        {"reversed interior site, energy",
         true,
         {},
         {{3, 3, -1}},
         {{3, 3, -4}, {2, 3, 2}, {4, 3, 2}, {3, 2, 2}, {3, 4, 2}}},
        {"reversed corner, energy",
         true,
         {},
         {{1, 1, -1}},
         {{1, 1, -2},
          {5, 1, -2},
          {1, 5, -2},
          {5, 5, -2},
          {1, 2, 1},
          {2, 1, 1},
          {5, 2, 1},
          {2, 5, 1}}},
        {"site (N, N) enters no sum", false, {{5, 5, 50}}, {{5, 5, -1}}, {}},
        {"site (N, N) enters no energy", true, {{5, 5, 50}}, {{5, 5, -1}}, {}},
    };
    for (const TNeighbourCase& c : cases) {
        auto s = FreshLattice();
        FillBlock(s->Exchange, 5, 1.0);
        FillBlock(s->Spin, 5, 1.0);
        // Here Expected carries the input to store, not a result.
        for (const TSiteValue& v : c.Exchange)
            s->Exchange(v.I, v.J) = v.Expected;
        for (const TSiteValue& v : c.Spins)
            s->Spin(v.I, v.J) = v.Expected;
        if (c.Energy) {
            EvaluateExchangeEnergy(*s, 5);
        } else {
            EvaluateExchangeField(*s, 5);
        }
        const TSiteMap& map = c.Energy ? s->ExchangeEnergy : s->ExchangeField;
        for (int i = 1; i <= 5; ++i) {
            for (int j = 1; j <= 5; ++j) {
                double expected = AllUpValue(i, j);
                for (const TSiteValue& v : c.Changed) {
                    if (v.I == i && v.J == j)
                        expected = v.Expected;
                }
                EXPECT_EQ(map(i, j), expected) << c.Name << " at (" << i << ", " << j << ")";
                // The single-site evaluation agrees with the whole-map pass.
                if (!c.Energy) {
                    EXPECT_EQ(ExchangeFieldAt(*s, i, j, 5), expected) << c.Name;
                }
            }
        }
    }
}

TEST(NeighbourSum, TwoByTwoSharesTheCornerValue) {
    auto s = FreshLattice();
    s->Exchange(1, 2) = 3.0;
    s->Spin(1, 2) = -1.0;
    s->Exchange(2, 1) = 7.0;
    s->Spin(2, 1) = 1.0;
    // Only (1, 1) is summed, as 3 x -1 + 7 x 1 = 4; the other three entries are copies of it.
    EvaluateExchangeField(*s, 2);
    for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
            EXPECT_EQ(s->ExchangeField(i, j), 4.0) << i << ", " << j;
        }
    }
}

TEST(NeighbourSum, SingleSiteReadsOutsideTheLatticeAndWritesOnlyInside) {
    auto s = FreshLattice();
    s->Exchange(1, 2) = 2.5;
    s->Spin(1, 2) = 1.0;
    // A marker outside the 1 x 1 lattice: the sum reads the constant at (1, 2) but must not write
    // the field there.
    s->ExchangeField(1, 2) = 99.0;
    EvaluateExchangeField(*s, 1);
    EXPECT_EQ(s->ExchangeField(1, 1), 2.5);
    EXPECT_EQ(s->ExchangeField(1, 2), 99.0);
}

TEST(NeighbourSum, AddsAtExtendedPrecisionAndRoundsOnce) {
    // 1 + 2^-53 + 2^-53: in double each addition rounds back to 1; at extended precision
    // the sum is 1 + 2^-52, which is a double.
    auto s = FreshLattice();
    FillBlock(s->Spin, 3, 1.0);
    s->Exchange(2, 1) = 1.0;      // previous in the row of (2, 2)
    s->Exchange(2, 3) = 0x1p-53;  // next in the row
    s->Exchange(1, 2) = 0x1p-53;  // previous row
    s->Exchange(3, 2) = 0.0;      // next row
    EvaluateExchangeField(*s, 3);
    EXPECT_EQ(s->ExchangeField(2, 2), 1.0 + 0x1p-52);
}

TEST(NeighbourSum, SumBeyondTheDoubleRangeIsAnOverflow) {
    auto s = FreshLattice();
    FillBlock(s->Spin, 3, 1.0);
    // At (1, 1) two neighbours already give 2e308, above the largest double of about 1.8e308.
    // Extended precision can hold that sum, so the range is exceeded only on rounding to double.
    FillBlock(s->Exchange, 3, 1e308);
    try {
        EvaluateExchangeField(*s, 3);
        FAIL() << "no error";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "boundarycopy.h"

namespace {

// Fills a map with 1, 2, 3, ... at the generated sites in sweep order.
int FillCounting(TSiteMap& map, int n) {
    int generated = 0;
    // The counter is captured by reference, so each site's value records when it was generated; a
    // copied site repeats an earlier value without advancing the count.
    FillWithBoundaryCopy(map, n, [&](int, int) { return static_cast<double>(++generated); });
    return generated;
}

TEST(BoundaryCopy, GeneratesTheLeadingBlockAndCopiesRowAndColumnN) {
    for (int n : {1, 2, 3, 5, 300}) {
        auto map = std::make_unique<TSiteMap>();
        const int generated = FillCounting(*map, n);
        // N = 5 gives 4 * 4 = 16 generated sites. N = 1 needs its own branch because the product
        // would be 0, yet its single site is still generated.
        EXPECT_EQ(generated, n == 1 ? 1 : (n - 1) * (n - 1)) << "N = " << n;
        for (int k = 1; k <= n; ++k) {
            // Index N wraps to 1, so the far corner (N, N) is compared with (1, 1).
            EXPECT_EQ((*map)(n, k), (*map)(1, k == n ? 1 : k)) << "N = " << n << ", column " << k;
            EXPECT_EQ((*map)(k, n), (*map)(k == n ? 1 : k, 1)) << "N = " << n << ", row " << k;
        }
    }
}

TEST(BoundaryCopy, GeneratesInSweepOrder) {
    auto map = std::make_unique<TSiteMap>();
    FillCounting(*map, 4);
    // Rows 1..3, columns 1..3 in order; column 4 repeats column 1, row 4 repeats row 1.
    const double expected[4][4] = {{1, 2, 3, 1}, {4, 5, 6, 4}, {7, 8, 9, 7}, {1, 2, 3, 1}};
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            EXPECT_EQ((*map)(i, j), expected[i - 1][j - 1]) << i << ", " << j;
        }
    }
}

TEST(BoundaryCopy, LeavesSitesOutsideTheLatticeAlone) {
    auto map = std::make_unique<TSiteMap>();
    (*map)(4, 1) = 7.0;
    (*map)(1, 4) = 8.0;
    // N = 3 generates only the values 1 to 4, so a stray write from this fill could not pass for
    // the 7 or 8 set beforehand.
    FillCounting(*map, 3);
    EXPECT_EQ((*map)(4, 1), 7.0);
    EXPECT_EQ((*map)(1, 4), 8.0);
}

// With N = 1, site (1, 1) also lies in the last row and column, yet Corner must win.
TEST(BoundaryCopy, ClassifiesInCaseOrder) {
    // N = 1 is the corner only; for N = 2 the three other sites are the copied corners.
    EXPECT_EQ(ClassifySite(1, 1, 1), TBoundaryCase::Corner);
    EXPECT_EQ(ClassifySite(2, 1, 2), TBoundaryCase::LastRowFirst);
    EXPECT_EQ(ClassifySite(2, 2, 2), TBoundaryCase::LastCorner);
    EXPECT_EQ(ClassifySite(1, 2, 2), TBoundaryCase::FirstRowLast);
    // Coordinate 3 is off both edges when N = 5, so each remaining site meets at most one edge
    // condition.
    EXPECT_EQ(ClassifySite(1, 3, 5), TBoundaryCase::FirstRow);
    EXPECT_EQ(ClassifySite(5, 3, 5), TBoundaryCase::LastRow);
    EXPECT_EQ(ClassifySite(3, 1, 5), TBoundaryCase::FirstColumn);
    EXPECT_EQ(ClassifySite(3, 5, 5), TBoundaryCase::LastColumn);
    EXPECT_EQ(ClassifySite(3, 3, 5), TBoundaryCase::Interior);
}

}  // namespace

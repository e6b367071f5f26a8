// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "fieldsign.h"
#include "sweepsequence.h"

namespace {

// The tables give the product rules of the flip decision for every pair of signs.
TEST(FieldSign, FlipsAndSettlesAsTheProductRulesSay) {
    using hysteresis_detail::ProductNegative;
    using hysteresis_detail::ProductPositive;
    const double samples[] = {-2.5, -0.0, 0.0, 1e-300};
    for (double prev : samples) {
        for (double local : samples) {
            const TFieldSign p = SignOf(prev);
            const TFieldSign l = SignOf(local);
            EXPECT_EQ(FlipsAt(TSweepBranch::Descending, p, l), ProductNegative(prev, local));
            EXPECT_EQ(FlipsAt(TSweepBranch::Ascending, p, l), !ProductPositive(prev, local));
            // Settled: a visit that finds the same sign again changes nothing.
            for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
                const bool nothingChanges = !FlipsAt(branch, p, l) && p == l;
                EXPECT_EQ(Settled(branch, p, l), nothingChanges) << prev << " " << local;
            }
        }
    }
    EXPECT_EQ(SignOf(-0.0), TFieldSign::Zero);
    EXPECT_EQ(SignOf(5e-324), TFieldSign::Positive);
    EXPECT_EQ(SignOf(-5e-324), TFieldSign::Negative);
}

}  // namespace

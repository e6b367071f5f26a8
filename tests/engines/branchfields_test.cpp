// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "branchfields.h"
#include "hysteresiscommand.h"
#include "latticefixture.h"
#include "recordingwindow.h"
#include "skipsafety.h"

namespace {

// Checks the two things needed to plan a sweep ahead: that the fields of both branches can be
// computed beforehand exactly as the command steps through them, and that leaving out site visits
// is allowed only where it cannot change the result. The first test reads the inputs from a window
// and then runs the command on the same window and state. The others fill the inputs directly, to
// reach limits and values that are awkward to type into boxes.
TSweepInputs InputsOf(TRecordingWindow& window, TLatticeState& state) {
    return ReadSweepInputs(state, window);
}

// The fields held are those the command sweeps at, bit for bit.
TEST(BranchFields, AreTheFieldsTheCommandSweepsAt) {
    // The negative step count and the crossed limits sweep no field at all, so two empty branches
    // must still count as complete.
    const char* ranges[][3] = {{"3", "-3", "300"},  {"2", "-2", "4"},   {"2.5", "-3.5", "137"},
                               {"3", "-3", "-300"}, {"-3", "3", "300"}, {"0.7", "-0.3", "9"},
                               {"5", "1", "12"},    {"1", "-1", "1"}};
    for (const auto& range : ranges) {
        auto state = FreshLattice();
        TRecordingWindow window;
        window.SetText(TParameter::InitialField, range[0]);
        window.SetText(TParameter::MinimumField, range[1]);
        window.SetText(TParameter::FieldSteps, range[2]);
        window.SetText(TParameter::LatticeSize, "3");
        const TBranchFields fields = ComputeBranchFields(InputsOf(window, *state));
        ASSERT_TRUE(fields.Complete);
        RunHysteresisCommand(*state, window);
        std::vector<double> swept;
        for (const auto& point : window.Points) {
            swept.push_back(point.H);
        }
        // The command plots the whole descending branch before the ascending one, so the joined
        // list has to keep that order.
        std::vector<double> held = fields.Descending;
        held.insert(held.end(), fields.Ascending.begin(), fields.Ascending.end());
        EXPECT_EQ(held, swept) << range[0] << " " << range[1] << " " << range[2];
    }
}

TEST(BranchFields, AreIncompleteWhereTheCommandWouldFailOrTheyAreTooMany) {
    TSweepInputs in;
    in.H0 = 1.7e308L;
    in.Hmin = -1.7e308L;
    in.FieldStep = 1.7e308;  // the second field lies beyond the double range
    EXPECT_FALSE(ComputeBranchFields(in).Complete);
    in.H0 = 3;
    in.Hmin = -3;
    in.FieldStep = 0.04;
    EXPECT_TRUE(ComputeBranchFields(in).Complete);
    // Only the limit differs from the call before, so the refusal comes from the number of fields
    // alone.
    EXPECT_FALSE(ComputeBranchFields(in, 100).Complete);  // 151 steps a branch
}

TEST(SkipSafety, RefusesPossibleErrorsAndOtherSpins) {
    auto state = FreshLattice();
    TSweepInputs in;
    in.H0 = 3;
    in.Hmin = -3;
    in.FieldStep = 0.04;
    in.N = 5;
    const TBranchFields fields = ComputeBranchFields(in);
    FillBlock(state->Spin, 5, 1.0);
    FillBlock(state->Exchange, 5, 1.0);
    EXPECT_TRUE(SkippingIsExact(*state, 5, fields, in.FieldStep));
    // A spin of negative zero is accepted; the 0.5 that follows is refused. Each cause is undone
    // before the next is tried, so that a refusal has one cause.
    state->Spin(2, 3) = -0.0;
    EXPECT_TRUE(SkippingIsExact(*state, 5, fields, in.FieldStep));
    state->Spin(2, 3) = 0.5;
    EXPECT_FALSE(SkippingIsExact(*state, 5, fields, in.FieldStep));
    state->Spin(2, 3) = 1.0;
    state->Exchange(4, 4) = 2.5e299;  // 4 max|J| reaches 1e300
    EXPECT_FALSE(SkippingIsExact(*state, 5, fields, in.FieldStep));
    state->Exchange(4, 4) = 1.0;
    // A NaN makes every ordered comparison false, so a check that only asks whether a value is too
    // large would let it through.
    state->RandomField(5, 5) = NAN;
    EXPECT_FALSE(SkippingIsExact(*state, 5, fields, in.FieldStep));
    state->RandomField(5, 5) = 0.0;
    // A lattice of size 1 reads (1, 2) and (2, 1).
    state->Spin(2, 1) = 0.25;
    EXPECT_FALSE(SkippingIsExact(*state, 1, fields, in.FieldStep));
    EXPECT_FALSE(SkippingIsExact(*state, 2, fields, in.FieldStep));
    state->Spin(2, 1) = 1.0;
    EXPECT_TRUE(SkippingIsExact(*state, 1, fields, in.FieldStep));
}

}  // namespace

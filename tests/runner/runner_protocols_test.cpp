// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dynamicsrealization.h"
#include "protocolplan.h"
#include "resultcodec.h"

// The runner's side of the field protocols: where a point's requests lie on its grid and
// what is refused, a realization's curves against its own loop, and the coding of the
// curves for the journal and the ranks.

namespace {

// A 10 x 10 lattice with the other initial texts: fields from 3 to -3.
TRunParameters Point(const std::string& steps) {
    TRunParameters parameters = DefaultParameters();
    parameters.Texts[ParameterIndex(TParameter::LatticeSize)] = "10";
    parameters.Texts[ParameterIndex(TParameter::FieldSteps)] = steps;
    ConvertAndCheck(parameters);
    return parameters;
}

TProtocolOptions Forc(long double first, long double last, int count) {
    TProtocolOptions options;
    options.Forc = TForcRequest{first, last, count, 3};
    return options;
}

TProtocolOptions Minor(long double low, long double high) {
    TProtocolOptions options;
    options.Minor = TMinorRequest{low, high, 2};
    return options;
}

std::string Refusal(const TRunParameters& point, const TProtocolOptions& options) {
    try {
        PlanProtocols(point, options);
    } catch (const TInputError& error) {
        return error.Message;
    }
    return "";
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

}  // namespace

// Reversal fields are the grid fields nearest the ends, every d-th field between them;
// minor loops turn at the grid fields nearest HA and HB.
TEST(ProtocolPlan, PlacesRequestsOnTheDescendingGrid) {
    const TRunParameters point = Point("300");  // steps of 0.04 from 3 down to -3
    const TProtocolPlan all = PlanProtocols(point, Forc(-3, 3, 151));
    ASSERT_EQ(all.ReversalSteps.size(), 151u);
    EXPECT_EQ(all.ReversalSteps.front(), 0u);
    EXPECT_EQ(all.ReversalSteps.back(), 150u);
    EXPECT_EQ(all.Descending[0], 3.0);

    // -2.01 and 1.99 lie nearest the grid's -2 and 2, 100 steps apart: every 5th field.
    const TProtocolPlan some = PlanProtocols(point, Forc(1.99L, -2.01L, 21));
    ASSERT_EQ(some.ReversalSteps.size(), 21u);
    EXPECT_EQ(some.ReversalSteps.front(), 25u);
    EXPECT_EQ(some.ReversalSteps[1], 30u);
    EXPECT_EQ(some.ReversalSteps.back(), 125u);
    EXPECT_NEAR(some.Descending[125], -2.0, 1e-12);
    EXPECT_EQ(PlanProtocols(point, Forc(0, 0, 1)).ReversalSteps, std::vector<std::size_t>{75});

    const TProtocolPlan minor = PlanProtocols(point, Minor(-1, 0.53L));
    EXPECT_EQ(minor.MinorLow, 100u);
    EXPECT_EQ(minor.MinorHigh, 62u);  // 0.52
}

TEST(ProtocolPlan, RefusesWhatDoesNotFitTheGrid) {
    const TRunParameters point = Point("300");
    const struct {
        TProtocolOptions Options;
        const char* Message;
    } cases[] = {
        {Forc(-2, 2, 22),
         "--forc: the grid fields nearest the ends, -2.000000000000003 and 1.9999999999999991, "
         "lie 100 field steps apart, which 22 reversal fields cannot share evenly: use a COUNT "
         "such as 21, or other ends."},
        {Forc(-2, 2, 1),
         "--forc: the grid fields nearest the ends, -2.000000000000003 and 1.9999999999999991, "
         "lie 100 field steps apart, which 1 reversal fields cannot share evenly: use a COUNT "
         "such as 2, or other ends."},
        {Forc(0, 0, 3),
         "--forc: the grid fields nearest the ends, -2.123301534595612e-15 and "
         "-2.123301534595612e-15, lie 0 field steps apart, which 3 reversal fields cannot share "
         "evenly: use a COUNT such as 1, or other ends."},
        {Forc(-3.5L, 3, 10), "--forc: HR_START -3.5 lies outside [H_min, H0] = [-3, 3]."},
        {Forc(-3, 3.01L, 10), "--forc: HR_STOP 3.01 lies outside [H_min, H0] = [-3, 3]."},
        {Minor(1, -1),
         "--minor: HA 1 must lie at least a field step below HB -1: the descending branch "
         "turns at HA and the loops run up to HB and back."},
        {Minor(0.01L, 0),
         "--minor: HA 0.01 must lie at least a field step below HB 0: the descending branch "
         "turns at HA and the loops run up to HB and back."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Refusal(point, c.Options), c.Message);
    }
}

// The runner's realization: the first point of each reversal curve is the state the
// descending branch reached there, which the relaxed loop of the same realization shows
// at the same step; the curves end at H0.
TEST(ProtocolRealization, CurvesStartOnTheLoopsDescendingBranch) {
    const TRunParameters point = Point("60");
    TProtocolOptions options = Forc(-3, 3, 31);
    options.Minor = TMinorRequest{-1, 1, 2};
    options.Sequence = {1.0, -2.0, 0.5};
    const TDynamicsOptions relaxed{TDynamics::Relaxed, TStart::Up, TEdges::Copied, 1, false};
    const TRealizationResult result =
        RunDynamicsRealization(point, 7, false, nullptr, relaxed, options);
    const TForcGrid& forc = result.Protocols.Forc;
    const std::vector<TLoopSample> down(result.Down.begin(), result.Down.end());
    ASSERT_EQ(forc.Rows(), 31u);
    const std::size_t deepest = forc.Columns() - 1;
    EXPECT_EQ(forc.Fields[deepest], down[0].Field);
    for (std::size_t k = 0; k < forc.Rows(); ++k) {
        const std::size_t step = forc.Rows() - 1 - k;  // every step of 0.2, rising H_r
        const double* row = forc.Magnetization.data() + k * forc.Columns();
        EXPECT_EQ(forc.ReversalFields[k], down[step].Field);
        EXPECT_EQ(row[deepest - step], down[step].Magnetization);
        EXPECT_TRUE(step == deepest || std::isnan(row[deepest - step - 1]));
    }
    ASSERT_EQ(result.Protocols.Minor.size(), 2u);
    EXPECT_EQ(result.Protocols.Minor[0].Up.front().Magnetization,
              down[20].Magnetization);  // HA = -1 is step 20 of 0.2
    ASSERT_EQ(result.Protocols.Sequence.size(), 3u);
    EXPECT_EQ(result.Protocols.Sequence[1].Field, -2.0);
}

// The curves travel through the journal and between ranks bit for bit, after the parts
// of the dynamics; a result without them keeps the bytes it had.
TEST(ResultCodec, KeepsProtocolCurves) {
    TRealizationResult result;
    result.Down = {{3, 1}, {-3, -0.5}};
    const std::string withoutCurves = EncodeResult(result);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    result.Protocols.Forc = {{-1, 0.5}, {-1, 0, 1}, {0.25, -0.125, 0.5, nan, 1.0 / 3, 1}};
    result.Protocols.Minor = {{{{-1, 0.25}, {1, 0.75}}, {{1, 0.75}, {-1, 0.5}}}};
    result.Protocols.Sequence = {{2, 1}, {-0.1, -0.3}};
    for (const bool laterLoop : {false, true}) {
        if (laterLoop) {
            result.LaterLoops.push_back(result);
            result.LaterLoops[0].Protocols = {};
        }
        const std::string bytes = EncodeResult(result);
        const TRealizationResult back = DecodeResult(bytes);
        EXPECT_EQ(back.Down, result.Down);
        EXPECT_EQ(back.LaterLoops.size(), result.LaterLoops.size());
        EXPECT_EQ(back.Protocols.Forc.ReversalFields, result.Protocols.Forc.ReversalFields);
        EXPECT_EQ(back.Protocols.Forc.Fields, result.Protocols.Forc.Fields);
        EXPECT_TRUE(
            SameBits(back.Protocols.Forc.Magnetization, result.Protocols.Forc.Magnetization));
        EXPECT_EQ(back.Protocols.Minor, result.Protocols.Minor);
        EXPECT_EQ(back.Protocols.Sequence, result.Protocols.Sequence);
        EXPECT_THROW(DecodeResult(bytes.substr(0, bytes.size() - 1)), std::runtime_error);
        EXPECT_THROW(DecodeResult(bytes + "x"), std::runtime_error);
    }
    TRealizationResult plain;
    plain.Down = {{3, 1}, {-3, -0.5}};
    EXPECT_EQ(EncodeResult(plain), withoutCurves);
    EXPECT_TRUE(DecodeResult(withoutCurves).Protocols.Empty());
}

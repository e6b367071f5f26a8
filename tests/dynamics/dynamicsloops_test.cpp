// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dynamicsfixture.h"

namespace {

// One loop, every avalanche kept.
TDynamicsOptions Options(TDynamics dynamics, TEdges edges, TStart start = TStart::Up) {
    return {dynamics, start, edges, 1, true};
}

struct TLoop {
    TLoopWindow Window;
    TAvalancheRecord Avalanches;
    std::int32_t UpAtHmin = 0;
    std::int32_t DownAtHmax = 0;
    double CoerciveDown = 0.0;
    double CoerciveUp = 0.0;
};

// One loop of the dynamics on the prepared lattice.
TLoop RunOneLoop(TLatticeState& state, int n, const TDynamicsOptions& options,
                 const std::string& h0, const std::string& hmin, const std::string& steps) {
    TLoop loop{TLoopWindow(n, h0, hmin, steps), {}, 0, 0};
    TDynamicsRun run(state, options);
    run.RunLoop(loop.Window, 0);
    loop.Avalanches = run.Avalanches();
    loop.UpAtHmin = state.UpSpinCount;
    loop.DownAtHmax = state.DownSpinCount;
    loop.CoerciveDown = state.CoerciveFieldDown;
    loop.CoerciveUp = state.CoerciveFieldUp;
    return loop;
}

// The magnetization of a branch's points at the field h: that of the last point not
// beyond h along the branch.
double MagnetizationAt(const std::vector<TRecordingWindow::TLoopPoint>& points, double h,
                       bool descending) {
    double m = std::numeric_limits<double>::quiet_NaN();
    for (const auto& point : points) {
        if (descending ? point.H < h : point.H > h) {
            break;
        }
        m = point.M;
    }
    return m;
}

struct TDisorderCase {
    TEdges Edges;
    TDisorder Disorder;
};

const TDisorderCase DisorderCases[] = {
    {TEdges::Copied, {8, "0.1", "5", "1.5", 11}},
    {TEdges::Periodic, {8, "0.1", "5", "1.5", 12}},
    {TEdges::Copied, {10, "0.3", "0.5", "0.7", 13}},
    {TEdges::Periodic, {6, "0", "1", "2.5", 14}},
};

}  // namespace

// With exchange constants >= 0 the adiabatic loop, read at the relaxed loop's fields,
// is the relaxed loop.
TEST(AdiabaticLoop, MatchesRelaxedLoopAtEveryRelaxedField) {
    for (const TDisorderCase& c : DisorderCases) {
        const int n = c.Disorder.N;
        auto a = PreparedLattice(c.Disorder);
        auto r = PreparedLattice(c.Disorder);
        const TLoop adiabatic =
            RunOneLoop(*a, n, Options(TDynamics::Adiabatic, c.Edges), "3", "-3", "300");
        const TLoop relaxed =
            RunOneLoop(*r, n, Options(TDynamics::Relaxed, c.Edges), "3", "-3", "3000");
        EXPECT_GE(adiabatic.Avalanches.Each.size(), 4u);
        for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
            const bool down = branch == TSweepBranch::Descending;
            const auto exact = adiabatic.Window.Branch(branch);
            for (const auto& point : relaxed.Window.Branch(branch)) {
                if (point.H < -3.0 || point.H > 3.0) {
                    continue;  // the last step lies beyond the limits
                }
                ASSERT_EQ(point.M, MagnetizationAt(exact, point.H, down))
                    << "seed " << c.Disorder.Seed << " at " << point.H;
            }
        }
        EXPECT_EQ(adiabatic.UpAtHmin, relaxed.UpAtHmin);
        EXPECT_EQ(adiabatic.DownAtHmax, relaxed.DownAtHmax);
        // The relaxed crossing lies midway between two steps of 0.004, the exact one between.
        EXPECT_NEAR(adiabatic.CoerciveDown, relaxed.CoerciveDown, 0.002) << c.Disorder.Seed;
        EXPECT_NEAR(adiabatic.CoerciveUp, relaxed.CoerciveUp, 0.002) << c.Disorder.Seed;
    }
}

// Every reversal belongs to one avalanche: a branch's sizes add up to the spins it reversed.
TEST(AdiabaticLoop, AvalancheSizesAddUpToTheReversedSpins) {
    for (const TDisorderCase& c : DisorderCases) {
        const int n = c.Disorder.N;
        auto state = PreparedLattice(c.Disorder);
        const TLoop loop =
            RunOneLoop(*state, n, Options(TDynamics::Adiabatic, c.Edges), "3", "-3", "300");
        long long sizes[2] = {0, 0};
        for (const TAvalanche& avalanche : loop.Avalanches.Each) {
            sizes[static_cast<int>(avalanche.Branch)] += avalanche.Size;
        }
        const long long reversedDown = n * n - loop.UpAtHmin;
        const long long reversedUp = reversedDown - loop.DownAtHmax;
        EXPECT_EQ(sizes[0], reversedDown) << "seed " << c.Disorder.Seed;
        EXPECT_EQ(sizes[1], reversedUp) << "seed " << c.Disorder.Seed;
        EXPECT_EQ(loop.Avalanches.Tally.Reversals[0], reversedDown);
        EXPECT_EQ(loop.Avalanches.Tally.Reversals[1], reversedUp);
    }
}

namespace {

struct TLimitCase {
    const char* Name;
    int N;
    TEdges Edges;
    double FirstSiteExchange;  // the exchange constant of site (1, 1); the others have 1
    double Threshold;          // |E| of the first spin to go: the field where L = 0
    int Duration;              // the generations of each branch's avalanche
};

const TLimitCase LimitCases[] = {
    // Every site has four neighbours of constant 1: E = 4 everywhere, all go at once.
    {"uniform torus", 5, TEdges::Periodic, 1.0, 4.0, 1},
    // A site of constant 0 leaves its four neighbours E = 3; once they go, so does the rest:
    // a site with one reversed neighbour has E = 2, so the front moves a step a generation,
    // out to the sites two rows and two columns away (distance 4 on the 5 x 5 torus).
    {"one decoupled site", 5, TEdges::Periodic, 0.0, 3.0, 4},
    // An enhanced site holds its neighbours (E = 13) but feels E = 4 itself: it goes with
    // the rest at 4, and they follow it in the next generation.
    {"one enhanced site", 5, TEdges::Periodic, 10.0, 4.0, 2},
    // One site, whose neighbours lie outside the lattice and hold spin 0: L = H.
    {"single site", 1, TEdges::Copied, 1.0, 0.0, 1},
};

}  // namespace

// No disorder: each branch is one avalanche of the whole lattice at the first field
// beyond -E (going down) or +E (going up), as L = E + H must change sign, in generations
// that follow from the exchange fields.
TEST(AdiabaticLoop, HandDerivedLimitsWithoutDisorder) {
    for (const TLimitCase& c : LimitCases) {
        auto state = PreparedLattice({c.N, "0", "1", "0", 1});
        state->Exchange(1, 1) = c.FirstSiteExchange;
        const TLoop loop =
            RunOneLoop(*state, c.N, Options(TDynamics::Adiabatic, c.Edges), "6", "-6", "300");
        const double infinity = std::numeric_limits<double>::infinity();
        // The whole lattice spans it.
        const TAvalancheShape shape{c.Duration, true};
        const std::vector<TAvalanche> expected = {
            {0, TSweepBranch::Descending, std::nextafter(-c.Threshold, -infinity), c.N * c.N,
             shape},
            {0, TSweepBranch::Ascending, std::nextafter(c.Threshold, infinity), c.N * c.N, shape},
        };
        EXPECT_EQ(loop.Avalanches.Each, expected) << c.Name;
        EXPECT_EQ(loop.Window.Written.at(TReadout::ExchangeBiasShift), 0.0L) << c.Name;
    }
}

// A single site with copied edges and no random field: L = H, so the relaxed loop turns
// at the first steps below and above 0, midway between steps as the window counts it.
TEST(RelaxedLoop, SingleSiteTurnsAtZeroField) {
    auto state = PreparedLattice({1, "0", "1", "0", 1});
    const TLoop loop =
        RunOneLoop(*state, 1, Options(TDynamics::Relaxed, TEdges::Copied), "2", "-2", "4");
    const std::vector<TRecordingWindow::TLoopPoint> expected = {
        {2, 1}, {0, 1}, {-2, -1}, {-4, -1}, {-2, -1}, {0, -1}, {2, 1}, {4, 1}};
    EXPECT_EQ(loop.Window.Points, expected);
    EXPECT_EQ(loop.Window.Written.at(TReadout::ExchangeBiasShift), 0.0L);  // E-B shift
    EXPECT_EQ(loop.Window.Written.at(TReadout::Coercivity), 2.0L);         // coercivity
}

// Successive loops: each starts from the spins the previous one left, never from +1.
TEST(DynamicsRun, LoopsContinueFromTheSpinsLeft) {
    for (const TDynamics dynamics : {TDynamics::Relaxed, TDynamics::Adiabatic}) {
        auto state = PreparedLattice({8, "0.1", "5", "2.5", 21});
        TDynamicsRun run(*state, Options(dynamics, TEdges::Periodic));
        TLoopWindow first(8, "1", "-3", "200");
        TLoopWindow second(8, "1", "-3", "200");
        run.RunLoop(first, 0);
        run.RunLoop(second, 1);
        ASSERT_LT(first.Points.back().M, 1.0) << "the fixture must not end saturated";
        EXPECT_EQ(second.Points.front().M, first.Points.back().M) << DynamicsName(dynamics);
    }
}

// An aligned start relaxes at H0 before the loop: the reversals there form no avalanche
// of the descending branch, and the loop is the same.
TEST(DynamicsRun, AlignedStartKeepsTheFirstRelaxationOutOfTheAvalanches) {
    const TDisorder disorder{8, "0", "1", "4", 31};
    auto up = PreparedLattice(disorder);
    auto aligned = PreparedLattice(disorder);
    const TLoop fromUp = RunOneLoop(
        *up, 8, Options(TDynamics::Adiabatic, TEdges::Copied, TStart::Up), "3", "-3", "300");
    const TLoop fromAligned =
        RunOneLoop(*aligned, 8, Options(TDynamics::Adiabatic, TEdges::Copied, TStart::Aligned), "3",
                   "-3", "300");
    ASSERT_FALSE(fromUp.Avalanches.Each.empty());
    EXPECT_EQ(fromUp.Avalanches.Each.front().Field, 3.0);
    EXPECT_EQ(fromAligned.Avalanches.Each.size() + 1, fromUp.Avalanches.Each.size());
    EXPECT_EQ(fromAligned.Window.Points, fromUp.Window.Points);
}

// Two stripes of random fields, +3 on rows 1 and 2, -1 on rows 3 and 4, on a 4 x 4 torus:
// going down the weak stripe goes first, at the first field below -3, and leaves M exactly
// 0; the strong one follows below -5. The crossing is the avalanche that reached 0; going
// up the strong stripe returns first, above +1.
TEST(AdiabaticLoop, CrossingThroughZeroIsTheAvalancheThatReachedIt) {
    auto state = PreparedLattice({4, "0", "1", "0", 1});
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            state->RandomField(i, j) = i <= 2 ? 3.0 : -1.0;
        }
    }
    const TLoop loop =
        RunOneLoop(*state, 4, Options(TDynamics::Adiabatic, TEdges::Periodic), "6", "-6", "300");
    const double infinity = std::numeric_limits<double>::infinity();
    ASSERT_EQ(loop.Avalanches.Each.size(), 4u);
    EXPECT_EQ(loop.CoerciveDown, std::nextafter(-3.0, -infinity));
    EXPECT_EQ(loop.CoerciveUp, std::nextafter(1.0, infinity));
}

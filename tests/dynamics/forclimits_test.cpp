// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "branchfields.h"
#include "dynamicsfixture.h"
#include "forcfigures.h"
#include "loopfigures.h"
#include "reversalcurves.h"
#include "stabledynamics.h"

// The FORC distribution of lattices whose switching fields are known by hand: one spin, spins
// that do not interact, a clean torus, and a torus whose enhanced column pins its
// neighbours. The grid's steps set the tolerances (physics guide, "Reversal curves").

namespace {

constexpr int Smoothing = 3;

// An n x n torus with these exchange constants and random fields, every spin +1.
std::unique_ptr<TLatticeState> Torus(int n, const std::function<double(int, int)>& exchange,
                                     const std::function<double(int, int)>& randomField) {
    auto state = std::make_unique<TLatticeState>(CapacityForLattice(n + 1));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            state->Exchange(i, j) = exchange(i, j);
            state->RandomField(i, j) = randomField(i, j);
            state->Spin(i, j) = 1.0;
        }
    }
    return state;
}

struct TMeasuredForc {
    TForcGrid Grid;
    std::vector<double> Rho;
    TForcFigures Figures;
    double ReversalStep = 0;  // dH_r
    double FieldStep = 0;     // dH
};

// Reversal curves at every field of the descending branch from H0 down to H_min, relaxed
// dynamics on the torus.
TMeasuredForc MeasureForc(TLatticeState& state, int n, const std::string& h0,
                          const std::string& hmin, const std::string& steps) {
    TLoopWindow window(n, h0, hmin, steps);
    double applied = 0;
    const TBranchFields fields =
        ComputeBranchFields(ReadSweepInputs(window, CapacityForLattice(n + 1), applied));
    std::vector<std::size_t> reversal;
    for (std::size_t s = 0; s < fields.Descending.size(); ++s) {
        if (fields.Descending[s] >= fields.Ascending.front()) {
            reversal.push_back(s);
        }
    }
    TStableDynamics dynamics(state, n, {TDynamics::Relaxed, TStart::Up, TEdges::Periodic, 1, false},
                             fields.InitialField);
    TMeasuredForc forc;
    forc.Grid = RunReversalCurves(dynamics, fields.Descending, reversal, [] {});
    forc.Rho = ForcDistribution(forc.Grid, Smoothing);
    forc.Figures = ComputeForcFigures(forc.Grid, forc.Rho);
    forc.ReversalStep = static_cast<double>(ForcStep(forc.Grid.ReversalFields));
    forc.FieldStep = static_cast<double>(ForcStep(forc.Grid.Fields));
    return forc;
}

// The peak within a grid step of (H_c, H_u) in each coordinate, (dH_r + dH) / 2, and the
// centre within (dH_r + dH) / 4: the estimate's bump is symmetric about the middle of the
// grid step in which the switching happens.
void ExpectOneHysteron(const TMeasuredForc& forc, double hc, double hu) {
    const double step = (forc.ReversalStep + forc.FieldStep) / 2.0;
    ASSERT_TRUE(forc.Figures.PeakHc && forc.Figures.CentreHc);
    EXPECT_NEAR(*forc.Figures.PeakHc, hc, step);
    EXPECT_NEAR(*forc.Figures.PeakHu, hu, step);
    EXPECT_NEAR(*forc.Figures.CentreHc, hc, step / 2.0);
    EXPECT_NEAR(*forc.Figures.CentreHu, hu, step / 2.0);
}

// The sum of rho x dH_r x dH over the grid: the weight of the switching it holds.
double Weight(const TMeasuredForc& forc) {
    double sum = 0;
    for (const double rho : forc.Rho) {
        sum += std::isnan(rho) ? 0.0 : rho;
    }
    return sum * forc.ReversalStep * forc.FieldStep;
}

}  // namespace

// A single spin on a 1 x 1 torus is its own four neighbours: E = 4 J S, so it reverses
// down where 4 + h + H < 0 and up where -4 + h + H > 0, one square loop of weight 1 (M
// goes from +1 to -1) centred at H_u = -h with half-width H_c = 4.
TEST(ForcLimits, SingleSpinIsOneHysteron) {
    for (const double h : {0.0, 0.73, -1.37}) {
        auto state = Torus(
            1, [](int, int) { return 1.0; }, [&](int, int) { return h; });
        const TMeasuredForc forc = MeasureForc(*state, 1, "6", "-6", "240");
        ExpectOneHysteron(forc, 4.0, -h);
        EXPECT_NEAR(Weight(forc), 1.0, 1e-9);
    }
}

// Spins without exchange (every constant 0) have no hysteresis: a spin with random field h
// turns at -h both ways, a hysteron of zero width, so the distribution lies on the edge
// H_c = 0 in bumps at H_u = -h and nowhere else.
TEST(ForcLimits, IndependentSpinsLieAtTheirSwitchingFields) {
    const double fields[3][3] = {{-2.13, -1.27, -0.31}, {0.43, 0.97, 1.71}, {2.33, 2.87, -2.61}};
    auto state = Torus(
        3, [](int, int) { return 0.0; }, [&](int i, int j) { return fields[i - 1][j - 1]; });
    const TMeasuredForc forc = MeasureForc(*state, 3, "4", "-4", "160");
    ASSERT_TRUE(forc.Figures.PeakHc);
    EXPECT_LE(*forc.Figures.PeakHc, forc.FieldStep);
    // Every cell of weight lies within the smoothing's reach of a switching field.
    const double reach = (Smoothing + 1) * std::max(forc.ReversalStep, forc.FieldStep);
    std::size_t bumps = 0;
    for (std::size_t k = 0; k < forc.Grid.Rows(); ++k) {
        for (std::size_t l = 0; l < forc.Grid.Columns(); ++l) {
            const double rho = forc.Rho[k * forc.Grid.Columns() + l];
            if (std::isnan(rho) || std::fabs(rho) < 1e-9) {
                continue;
            }
            const double hr = forc.Grid.ReversalFields[k], field = forc.Grid.Fields[l];
            bool near = false;
            for (const auto& row : fields) {
                for (const double h : row) {
                    near = near || (std::fabs(hr + h) <= reach && std::fabs(field + h) <= reach);
                }
            }
            EXPECT_TRUE(near) << "rho " << rho << " at H_r " << hr << ", H " << field;
            bumps += near ? 1 : 0;
        }
    }
    EXPECT_GT(bumps, 9u);
}

// A clean torus (no disorder, no enhanced sites) reverses in one avalanche just beyond -4
// going down and just beyond +4 going up: one point at H_c = 4, H_u = 0.
TEST(ForcLimits, CleanTorusIsOnePointAtCoercivityFour) {
    auto state = PreparedLattice({8, "0", "10", "0", 3});
    const TMeasuredForc forc = MeasureForc(*state, 8, "5", "-5", "200");
    ExpectOneHysteron(forc, 4.0, 0.0);
    EXPECT_NEAR(Weight(forc), 1.0, 1e-9);
}

// An enhanced column (K = 10) keeps itself and its two neighbouring columns up down to
// H = -13: the free columns reverse down near -4 and back up near +2, where a pinned
// neighbour adds its +1. The distribution's centre moves to H_u = -1, and the major loop's
// bias field is the same: its crossings lie within a field step of the two switching
// fields, so the two agree within dH + (dH_r + dH) / 4.
TEST(ForcLimits, PinnedRegionsShiftTheCentreByTheLoopsBiasField) {
    const int n = 8;
    const auto exchange = [](int, int j) { return j == 1 ? 10.0 : 1.0; };
    auto state = Torus(n, exchange, [](int, int) { return 0.0; });
    const TMeasuredForc forc = MeasureForc(*state, n, "6", "-6", "240");
    ExpectOneHysteron(forc, 3.0, -1.0);

    auto looped = Torus(n, exchange, [](int, int) { return 0.0; });
    TLoopWindow window(n, "6", "-6", "240");
    TDynamicsRun(*looped, {TDynamics::Relaxed, TStart::Up, TEdges::Periodic, 1, false})
        .RunLoop(window, 0);
    std::vector<TLoopPoint> down, up;
    for (const auto& point : window.Branch(TSweepBranch::Descending)) {
        down.push_back({point.H, point.M});
    }
    for (const auto& point : window.Branch(TSweepBranch::Ascending)) {
        up.push_back({point.H, point.M});
    }
    const std::optional<double> bias = ComputeLoopFigures(down, up, true).BiasField;
    ASSERT_TRUE(bias);
    EXPECT_LT(*forc.Figures.CentreHu, -0.5);
    EXPECT_NEAR(*forc.Figures.CentreHu, *bias,
                forc.FieldStep + (forc.ReversalStep + forc.FieldStep) / 4.0);
}

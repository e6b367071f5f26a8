// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "branchfields.h"
#include "dynamicsfixture.h"
#include "minorloops.h"
#include "reversalcurves.h"
#include "sequencerun.h"
#include "stabledynamics.h"

// The field protocols over the stable lattice: the one descending branch of the reversal
// curves against curves computed from scratch, the field sequence against the loops of
// the dynamics themselves, and the three protocols against one another.

namespace {

void NoStop() {}

struct TProtocolCase {
    TEdges Edges;
    TDisorder Disorder;
};

// Exchange constants >= 0 and < 0, copied and periodic edges.
const TProtocolCase Cases[] = {
    {TEdges::Copied, {8, "0.1", "5", "1.5", 11}},
    {TEdges::Periodic, {8, "0.1", "5", "1.5", 12}},
    {TEdges::Copied, {10, "0.3", "0.5", "0.7", 13}},
    {TEdges::Periodic, {6, "0", "1", "2.5", 14}},
    // Negative constants where every relaxation ends: spins reverse back and forth within
    // one relaxation, and on the first lattice the order of reversals matters (its adiabatic
    // loop is not its relaxed loop).
    {TEdges::Copied, {8, "0.2", "-0.3", "2.5", 2}},
    {TEdges::Periodic, {8, "0.2", "-0.3", "2.5", 2}},
    {TEdges::Periodic, {8, "0.2", "-0.3", "5", 4}},
};

struct TVariant {
    TDynamics Dynamics;
    TStart Start;
};
const TVariant Variants[] = {
    {TDynamics::Relaxed, TStart::Up},
    {TDynamics::Relaxed, TStart::Aligned},
    {TDynamics::Adiabatic, TStart::Up},
    {TDynamics::Adiabatic, TStart::Aligned},
};

TDynamicsOptions Options(const TVariant& variant, TEdges edges) {
    return {variant.Dynamics, variant.Start, edges, 1, false};
}

// The fields of both branches of a loop with these texts, as "Run" forms them.
TBranchFields Grid(int n, const std::string& h0, const std::string& hmin,
                   const std::string& steps) {
    TLoopWindow window(n, h0, hmin, steps);
    double applied = 0;
    return ComputeBranchFields(ReadSweepInputs(window, CapacityForLattice(n + 1), applied));
}

std::vector<double> Fields(const std::vector<double>& from, std::size_t first, std::size_t last) {
    std::vector<double> fields;
    for (std::size_t k = first;; first <= last ? ++k : --k) {
        fields.push_back(from[k]);
        if (k == last) {
            return fields;
        }
    }
}

std::vector<double> Magnetizations(const std::vector<TLoopPoint>& points) {
    std::vector<double> m;
    for (const TLoopPoint& point : points) {
        m.push_back(point.Magnetization);
    }
    return m;
}

// The curve of the reversal step s computed from scratch: the descending branch from H0
// down to D[s], then up through D[s - 1], ..., D[0]: magnetizations from D[s] up.
std::vector<double> CurveFromScratch(TStableDynamics& dynamics, const std::vector<double>& d,
                                     std::size_t s) {
    dynamics.Begin();
    dynamics.StartBranch(TSweepBranch::Descending, Fields(d, 0, s));
    for (std::size_t k = 1; k <= s; ++k) {
        dynamics.MoveTo(d[k]);
    }
    std::vector<double> curve;
    dynamics.StartBranch(TSweepBranch::Ascending, Fields(d, s, 0));
    curve.push_back(Magnetization(dynamics));
    for (std::size_t k = s; k-- > 0;) {
        dynamics.MoveTo(d[k]);
        curve.push_back(Magnetization(dynamics));
    }
    return curve;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Row k of a FORC grid from its first measured cell on.
std::vector<double> MeasuredRow(const TForcGrid& grid, std::size_t k) {
    std::vector<double> row;
    for (std::size_t l = 0; l < grid.Columns(); ++l) {
        const double m = grid.Magnetization[k * grid.Columns() + l];
        if (!std::isnan(m)) {
            row.push_back(m);
        }
    }
    return row;
}

void ExpectSameBits(const std::vector<double>& a, const std::vector<double>& b,
                    const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_TRUE(SameBits(a[k], b[k]))
            << what << " point " << k << ": " << a[k] << " vs " << b[k];
    }
}

}  // namespace

// The descending branch runs once and each curve starts from the state kept at its reversal
// field: every curve is the one a descent from scratch gives, for every dynamics, start and
// sign of the exchange constants, bit for bit.
TEST(ReversalCurves, EqualCurvesComputedFromScratch) {
    for (const TProtocolCase& c : Cases) {
        for (const TVariant& variant : Variants) {
            const int n = c.Disorder.N;
            const TBranchFields grid = Grid(n, "3", "-3", "60");
            const std::vector<double>& d = grid.Descending;
            std::vector<std::size_t> steps;
            for (std::size_t s = 1; s < d.size(); s += 3) {
                steps.push_back(s);
            }
            auto state = PreparedLattice(c.Disorder);
            TStableDynamics dynamics(*state, n, Options(variant, c.Edges), grid.InitialField);
            const TForcGrid forc = RunReversalCurves(dynamics, d, steps, NoStop);
            ASSERT_EQ(forc.Rows(), steps.size());
            ASSERT_EQ(forc.Columns(), steps.back() + 1);
            for (std::size_t k = 0; k < forc.Rows(); ++k) {
                const std::size_t s = steps[steps.size() - 1 - k];  // rows in rising H_r
                EXPECT_EQ(forc.ReversalFields[k], d[s]);
                ExpectSameBits(MeasuredRow(forc, k), CurveFromScratch(dynamics, d, s),
                               "seed " + std::to_string(c.Disorder.Seed) + " variant " +
                                   std::to_string(&variant - Variants) + " curve " +
                                   std::to_string(k));
            }
        }
    }
}

// A sequence through the loop's own fields is the loop: for the relaxed dynamics point for
// point; for the adiabatic ones, at each field, the loop's magnetization after every
// avalanche up to that field.
TEST(FieldSequence, FollowsTheLoopsOfTheDynamics) {
    for (const TProtocolCase& c : Cases) {
        for (const TVariant& variant : Variants) {
            const int n = c.Disorder.N;
            const TBranchFields grid = Grid(n, "3", "-3", "40");
            auto looped = PreparedLattice(c.Disorder);
            TLoopWindow window(n, "3", "-3", "40");
            TDynamicsRun(*looped, Options(variant, c.Edges)).RunLoop(window, 0);

            // The adiabatic loop's branches end at H_min and H0 themselves.
            const bool adiabatic = variant.Dynamics == TDynamics::Adiabatic;
            const auto within = [&](double h) {
                return !adiabatic || (h >= grid.Ascending.front() && h <= grid.InitialField);
            };
            std::vector<double> fields;
            std::copy_if(grid.Descending.begin(), grid.Descending.end(), std::back_inserter(fields),
                         within);
            const std::size_t descending = fields.size();
            std::copy_if(grid.Ascending.begin(), grid.Ascending.end(), std::back_inserter(fields),
                         within);
            auto state = PreparedLattice(c.Disorder);
            TStableDynamics dynamics(*state, n, Options(variant, c.Edges), grid.InitialField);
            const std::vector<TLoopPoint> sequence =
                RunFieldSequence(dynamics, grid.InitialField, fields, NoStop);

            std::vector<double> expected;
            for (std::size_t k = 0; k < fields.size(); ++k) {
                if (!adiabatic) {
                    expected.push_back(window.Points[k].M);
                    EXPECT_EQ(window.Points[k].H, fields[k]);
                    continue;
                }
                const bool down = k < descending;
                const auto branch =
                    window.Branch(down ? TSweepBranch::Descending : TSweepBranch::Ascending);
                double m = NAN;
                for (const auto& point : branch) {
                    if (down ? point.H < fields[k] : point.H > fields[k]) {
                        break;
                    }
                    m = point.M;
                }
                expected.push_back(m);
            }
            ExpectSameBits(Magnetizations(sequence), expected,
                           "seed " + std::to_string(c.Disorder.Seed) + " variant " +
                               std::to_string(&variant - Variants));
        }
    }
}

// The three protocols move the field by one rule: a reversal curve is the sequence down to
// its reversal field and back up, and the minor loops are the sequence down to HA and then
// between HB and HA.
TEST(FieldProtocols, AgreeWithOneAnother) {
    for (const TProtocolCase& c : Cases) {
        for (const TVariant& variant : Variants) {
            const int n = c.Disorder.N;
            const TBranchFields grid = Grid(n, "2", "-4", "96");
            const std::vector<double>& d = grid.Descending;
            const std::size_t low = 30, high = 20;
            auto state = PreparedLattice(c.Disorder);
            TStableDynamics dynamics(*state, n, Options(variant, c.Edges), grid.InitialField);
            const auto sequence = [&](const std::vector<std::vector<double>>& parts) {
                std::vector<double> fields;
                for (const auto& part : parts) {
                    fields.insert(fields.end(), part.begin(), part.end());
                }
                return Magnetizations(
                    RunFieldSequence(dynamics, grid.InitialField, fields, NoStop));
            };
            const std::string what = "seed " + std::to_string(c.Disorder.Seed);

            const TForcGrid forc = RunReversalCurves(dynamics, d, {low}, NoStop);
            std::vector<double> curve = sequence({Fields(d, 1, low), Fields(d, low - 1, 0)});
            curve.erase(curve.begin(), curve.begin() + static_cast<long>(low) - 1);
            ExpectSameBits(MeasuredRow(forc, 0), curve, what + ", reversal curve");

            const std::vector<TMinorLoop> minor = RunMinorLoops(dynamics, d, low, high, 2, NoStop);
            std::vector<double> loops =
                sequence({Fields(d, 1, low), Fields(d, low - 1, high), Fields(d, high + 1, low),
                          Fields(d, low - 1, high), Fields(d, high + 1, low)});
            loops.erase(loops.begin(), loops.begin() + static_cast<long>(low) - 1);
            std::vector<double> measured;
            for (const TMinorLoop& loop : minor) {
                // Each branch repeats the point it starts from; the sequence has it once.
                const std::vector<double> up = Magnetizations(loop.Up);
                const std::vector<double> down = Magnetizations(loop.Down);
                measured.insert(measured.end(), up.begin() + (measured.empty() ? 0 : 1), up.end());
                measured.insert(measured.end(), down.begin() + 1, down.end());
            }
            ExpectSameBits(measured, loops, what + ", minor loops");
        }
    }
}

// With every exchange constant >= 0 the dynamics have return-point memory: a minor loop
// that starts on the descending branch at HA comes back to the very state it left, so
// there is no drift and every later loop repeats the first exactly.
TEST(MinorLoops, RepeatExactlyWithReturnPointMemory) {
    for (const TProtocolCase& c : Cases) {
        if (std::stod(c.Disorder.Enhancement) < 0.0) {
            continue;
        }
        for (const TVariant& variant : Variants) {
            const int n = c.Disorder.N;
            const TBranchFields grid = Grid(n, "3", "-3", "60");
            auto state = PreparedLattice(c.Disorder);
            TStableDynamics dynamics(*state, n, Options(variant, c.Edges), grid.InitialField);
            const std::vector<TMinorLoop> loops =
                RunMinorLoops(dynamics, grid.Descending, 27, 3, 3, NoStop);
            ASSERT_EQ(loops.size(), 3u);
            EXPECT_EQ(loops[0].Up.front(), loops[0].Down.back());
            EXPECT_EQ(loops[0].Up.back(), loops[0].Down.front());
            EXPECT_LT(loops[0].Up.front().Magnetization, loops[0].Up.back().Magnetization)
                << "the fixture's loop reverses no spin";
            EXPECT_EQ(loops[1], loops[0]);
            EXPECT_EQ(loops[2], loops[0]);
        }
    }
}

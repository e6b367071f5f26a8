// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <numeric>
#include <random>

#include "branchfields.h"
#include "dynamicsfixture.h"
#include "relaxation.h"
#include "stablelattice.h"

namespace {

// The rule itself: whole sweeps in the given order until one reverses nothing (or, for
// spins that never settle, a limit of sweeps).
void RelaxByWholeSweeps(TFieldLattice& lattice, double h, const std::vector<int>& order) {
    int sweeps = 0;
    for (bool reversed = true; reversed; ++sweeps) {
        ASSERT_LT(sweeps, 10000) << "the fixture does not settle";
        reversed = false;
        for (int k : order) {
            if (lattice.Unstable(k, h)) {
                lattice.Spin(k) = -lattice.Spin(k);
                reversed = true;
            }
        }
    }
}

std::vector<int> SweepOrder(int sites) {
    std::vector<int> order(static_cast<std::size_t>(sites));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

struct TOrderCase {
    TEdges Edges;
    TDisorder Disorder;
    double H;
};

const TOrderCase OrderCases[] = {
    {TEdges::Copied, {8, "0.1", "5", "1.5", 1}, -1.0},
    {TEdges::Copied, {9, "0.3", "0.25", "2", 2}, 0.5},
    {TEdges::Periodic, {8, "0.1", "5", "1.5", 3}, -1.0},
    {TEdges::Periodic, {7, "0.2", "0", "3", 4}, 0.0},
    {TEdges::Copied, {8, "0.2", "-0.3", "2", 5}, -0.5},
    {TEdges::Periodic, {8, "0.2", "-0.3", "2", 6}, -0.5},
};

bool Ferromagnetic(const TOrderCase& c) {
    return std::stod(c.Disorder.Enhancement) >= 0.0;
}

// From all +1 at the field h, by the given order (empty: the relaxation's own passes).
std::vector<double> Relaxed(const TOrderCase& c, const std::vector<int>& order) {
    auto state = PreparedLattice(c.Disorder);
    TFieldLattice lattice(*state, c.Disorder.N, c.Edges);
    if (order.empty()) {
        TRelaxation relaxation(lattice);
        relaxation.Relax(c.H, SweepOrder(lattice.Sites()));
    } else {
        RelaxByWholeSweeps(lattice, c.H, order);
    }
    return Spins(lattice);
}

}  // namespace

// Visiting only the sites that can reverse gives what whole sweeps in sweep order give,
// whatever the signs of the exchange constants.
TEST(Relaxation, VisitsLikeWholeSweepsInSweepOrder) {
    for (const TOrderCase& c : OrderCases) {
        const int sites = c.Disorder.N * c.Disorder.N;
        EXPECT_EQ(Relaxed(c, {}), Relaxed(c, SweepOrder(sites))) << "seed " << c.Disorder.Seed;
    }
}

// With every exchange constant >= 0 the stable state does not depend on the order of
// the reversals.
TEST(Relaxation, FerromagneticStableStateIgnoresTheOrder) {
    for (const TOrderCase& c : OrderCases) {
        if (!Ferromagnetic(c)) {
            continue;
        }
        const int sites = c.Disorder.N * c.Disorder.N;
        std::vector<int> reverse = SweepOrder(sites);
        std::reverse(reverse.begin(), reverse.end());
        std::vector<int> shuffled = SweepOrder(sites);
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(c.Disorder.Seed));
        const std::vector<double> sweep = Relaxed(c, SweepOrder(sites));
        EXPECT_NE(std::count(sweep.begin(), sweep.end(), -1.0), 0) << "nothing reversed";
        EXPECT_EQ(sweep, Relaxed(c, reverse)) << "seed " << c.Disorder.Seed;
        EXPECT_EQ(sweep, Relaxed(c, shuffled)) << "seed " << c.Disorder.Seed;
    }
}

// Field by field along a loop, either queue (of thresholds, for any field; by step, for
// fields known ahead) finds every spin that whole sweeps would reverse. (With negative
// constants the spins of some fields never settle: see the next test.)
TEST(StableLattice, MovesLikeWholeSweepsAtEveryField) {
    for (const bool byStep : {false, true}) {
        for (const TOrderCase& c : OrderCases) {
            if (!Ferromagnetic(c)) {
                continue;
            }
            auto fast = PreparedLattice(c.Disorder);
            auto slow = PreparedLattice(c.Disorder);
            TStableLattice stable(*fast, c.Disorder.N, c.Edges);
            TFieldLattice reference(*slow, c.Disorder.N, c.Edges);
            const std::vector<int> order = SweepOrder(reference.Sites());
            for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
                std::vector<double> fields;
                for (int step = 0; step <= 40; ++step) {
                    fields.push_back((branch == TSweepBranch::Descending ? 1.0 : -1.0) *
                                     (4.0 - 0.2 * step));
                }
                if (byStep) {
                    stable.StartBranch(branch, fields);
                } else {
                    stable.StartBranch(branch);
                }
                for (const double h : fields) {
                    stable.MoveTo(h);
                    RelaxByWholeSweeps(reference, h, order);
                    ASSERT_EQ(Spins(stable.Lattice()), Spins(reference))
                        << "seed " << c.Disorder.Seed << " at " << h << (byStep ? " by step" : "");
                    const std::vector<double> spins = Spins(reference);
                    EXPECT_EQ(stable.SpinSum(), std::accumulate(spins.begin(), spins.end(), 0.0));
                }
            }
            // The queue by step holds the branch to its fields.
            if (byStep) {
                const std::vector<double> fields = {1.0, 0.5};
                stable.StartBranch(TSweepBranch::Descending, fields);
                EXPECT_THROW(stable.MoveTo(0.5), std::logic_error);
            }
        }
    }
}

// A negative constant makes a neighbour pair chase each other where the random fields are
// weak (the site follows its neighbour, the neighbour opposes it): the run stops with a
// message instead of looping for ever.
TEST(StableLattice, StopsWhereSpinsNeverSettle) {
    const TOrderCase& c = OrderCases[4];
    ASSERT_FALSE(Ferromagnetic(c));
    auto state = PreparedLattice(c.Disorder);
    TStableLattice stable(*state, c.Disorder.N, c.Edges);
    stable.StartBranch(TSweepBranch::Descending);
    const auto sweepDown = [&] {
        for (int step = 0; step <= 40; ++step) {
            stable.MoveTo(4.0 - 0.2 * step);
        }
    };
    EXPECT_EQ(ErrorOf(sweepDown), EndlessRelaxationMessage);
}

// With a negative constant a spin can reverse and reverse back within one relaxation that
// still ends; the kept sum of the spins follows every reversal, not only the spins' final
// states (on this lattice a sum formed from the reversed sites' final spins goes astray
// from the descending branch's 20th step on).
TEST(StableLattice, KeepsTheSpinSumWhereSpinsReverseBackAndForth) {
    const TDisorder disorder{8, "0.2", "-0.3", "2.5", 2};
    auto state = PreparedLattice(disorder);
    TStableLattice stable(*state, disorder.N, TEdges::Periodic);
    TLoopWindow window(disorder.N, "3", "-3", "60");
    double applied = 0;
    const TBranchFields fields =
        ComputeBranchFields(ReadSweepInputs(window, state->Capacity(), applied));
    for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
        stable.StartBranch(branch, fields.Of(branch));
        for (const double h : fields.Of(branch)) {
            stable.MoveTo(h);
            const std::vector<double> spins = Spins(stable.Lattice());
            ASSERT_EQ(stable.SpinSum(), std::accumulate(spins.begin(), spins.end(), 0.0))
                << "at " << h;
        }
    }
}

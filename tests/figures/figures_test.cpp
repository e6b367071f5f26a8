// SPDX-License-Identifier: MIT
// The research figures on hand-made loops and maps: every rule of their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "domains.h"
#include "loopfigures.h"
#include "researchfigures.h"

namespace {

using TBranch = std::vector<TLoopPoint>;
constexpr std::nullopt_t None = std::nullopt;

// A loop of fields 2, 1, 0, -1, -2 down and -2 .. 2 up with the given magnetizations.
TBranch Down(std::vector<double> m) {
    TBranch branch;
    for (std::size_t k = 0; k < m.size(); ++k) {
        branch.push_back({2.0 - static_cast<double>(k), m[k]});
    }
    return branch;
}
TBranch Up(std::vector<double> m) {
    TBranch branch;
    for (std::size_t k = 0; k < m.size(); ++k) {
        branch.push_back({-2.0 + static_cast<double>(k), m[k]});
    }
    return branch;
}

struct TLoopCase {
    const char* Name;
    TBranch DownBranch;
    TBranch UpBranch;
    bool Complete;
    TLoopFigures Expected;
};

TEST(LoopFigures, EveryRuleOnHandMadeLoops) {
    const TLoopCase cases[] = {
        // A symmetric loop: crossings midway between points, by linear interpolation.
        {"symmetric",
         Down({1, 0.5, 0.25, -0.5, -1}),
         Up({-1, -0.5, -0.25, 0.5, 1}),
         true,
         {-1.0 / 3, 1.0 / 3, 0.0, 1.0 / 3, 0.25, -0.25, 0.0, 0.5}},
        // M lands exactly on 0: that point is the crossing (the window records none).
        {"exact zero",
         Down({1, 0.5, 0, -0.5, -1}),
         Up({-1, -0.5, 0, 0.5, 1}),
         true,
         {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
        // An ascending + to - step is no crossing of the ascending branch; the first
        // - to + after it is.
        {"+ to - on the ascending branch",
         Down({1, 0.5, 0.5, -0.5, -1}),
         Up({0.5, -0.5, -0.5, 0.5, 1}),
         true,
         {-0.5, 0.5, 0.0, 0.5, 0.5, -0.5, 0.0, 0.25}},
        // Both crossings at negative fields: signed, so the coercive field is half the
        // width, not |Hc_down| + |Hc_up|.
        {"both crossings negative",
         Down({1, 1, 1, 1, -1}),
         Up({-1, -0.5, 0.5, 1, 1}),
         true,
         {-1.5, -0.5, -1.0, 0.5, 1.0, 0.5, 0.75, 2.0}},
        // No descending crossing: nothing that needs it (the window keeps an old one).
        {"no descending crossing",
         Down({1, 1, 1, 0.5, 0.25}),
         Up({-0.5, -0.25, 0.5, 1, 1}),
         true,
         {std::nullopt, -1.0 + 1.0 / 3, std::nullopt, std::nullopt, 1.0, 0.5, 0.75, 1.625}},
        // No crossing at all.
        {"no crossing", Down({1, 1, 1, 1, 1}), Up({1, 1, 1, 1, 1}), true,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 1.0, 1.0, 1.0, 0.0}},
        // One point a branch: no pair to cross between, no zero field.
        {"one-point branches", Down({1}), Up({-1}), true,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, 0.0}},
        // A branch that starts below zero magnetization has nothing to cross from.
        {"one point each, crossing impossible", {{0.0, 0.0}}, {{0.0, 0.0}}, true,
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.0, 0.0, 0.0, 0.0}},
        // A run stopped midway: no area, the rest from the points there are.
        {"stopped midway", Down({1, 0.5, 0.25, -0.5}), {}, false,
         {-1.0 / 3, std::nullopt, std::nullopt, std::nullopt, 0.25, std::nullopt, std::nullopt,
          std::nullopt}},
    };
    for (const TLoopCase& c : cases) {
        const TLoopFigures f = ComputeLoopFigures(c.DownBranch, c.UpBranch, c.Complete);
        const auto near = [&](const std::optional<double>& actual,
                              const std::optional<double>& expected, const char* figure) {
            ASSERT_EQ(actual.has_value(), expected.has_value()) << c.Name << ": " << figure;
            if (expected) {
                EXPECT_NEAR(*actual, *expected, 1e-15) << c.Name << ": " << figure;
            }
        };
        near(f.HcDown, c.Expected.HcDown, "hc_down");
        near(f.HcUp, c.Expected.HcUp, "hc_up");
        near(f.BiasField, c.Expected.BiasField, "bias_field");
        near(f.CoerciveField, c.Expected.CoerciveField, "coercive_field");
        near(f.RemanenceDown, c.Expected.RemanenceDown, "remanence_down");
        near(f.RemanenceUp, c.Expected.RemanenceUp, "remanence_up");
        near(f.RemanenceShift, c.Expected.RemanenceShift, "remanence_shift");
        near(f.LoopArea, c.Expected.LoopArea, "loop_area");
    }
}

// An exact zero is taken as it stands, not interpolated towards.
TEST(LoopFigures, AZeroPointGivesItsOwnFieldExactly) {
    const TBranch down = {{0.3, 0.1}, {0.1 + 0.2, 0.0}, {-0.7, -1}};
    EXPECT_EQ(DescendingCrossing(down), 0.1 + 0.2);
    const TBranch up = {{-0.7, -0.2}, {0.1, 0.0}};
    EXPECT_EQ(AscendingCrossing(up), 0.1);
    // Only the first crossing counts.
    const TBranch twice = {{2, 1}, {1, -1}, {0, 1}, {-1, -1}};
    EXPECT_EQ(DescendingCrossing(twice), 1.5);
    // A point exactly at H = 0 is the remanence; otherwise the two around H = 0.
    EXPECT_EQ(Remanence(TBranch{{1, 0.75}, {0, 0.5}, {-1, -1}}, true), 0.5);
    EXPECT_EQ(Remanence(TBranch{{-1, -1}, {3, 1}}, false), -0.5);
    EXPECT_EQ(Remanence(TBranch{{-3, -1}, {-1, 1}}, false), std::nullopt);
}

// The area: a parallelogram run counter-clockwise, and the closing segments counted.
TEST(LoopFigures, AreaIsTheClosedTrapezoidIntegral) {
    const TBranch down = {{1, 1}, {0, 1}, {-1, -1}};
    const TBranch up = {{-1, -1}, {0, -1}, {1, 1}};
    EXPECT_EQ(LoopArea(down, up), 2.0);
    // Run the other way round it is negative.
    const TBranch downReversed = {{1, 1}, {0, -1}, {-1, -1}};
    const TBranch upReversed = {{-1, -1}, {0, 1}, {1, 1}};
    EXPECT_EQ(LoopArea(downReversed, upReversed), -2.0);
    // A rectangle whose branches leave the closing to the segments between them:
    // down at M = 1 from 1 to -1, up at M = -1 from -1 to 1.
    EXPECT_EQ(LoopArea(TBranch{{1, 1}, {-1, 1}}, TBranch{{-1, -1}, {1, -1}}), 4.0);
    EXPECT_EQ(LoopArea(TBranch{}, up), std::nullopt);
    EXPECT_EQ(ComputeLoopFigures(down, up, false).LoopArea, std::nullopt);
}

TEST(ResearchFigures, ValuesInTheOrderOfTheirKeys) {
    TLoopFigures loop;
    loop.HcDown = -1;
    loop.LoopArea = 3;
    const TResearchValues values =
        ResearchValues(loop, TDomainFigures{2, 5, 7}, TDomainFigures{0, 0, 0});
    EXPECT_EQ(values[0], -1.0);
    EXPECT_EQ(std::string(ResearchFigureKeys[7]), "loop_area");
    EXPECT_EQ(values[7], 3.0);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::DomainsHmin)], 2.0);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::MeanDomainSizeHmin)], 3.5);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::LargestDomainHmin)], 5.0);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::DomainsHmax)], 0.0);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::MeanDomainSizeHmax)], std::nullopt);
    EXPECT_EQ(values[static_cast<int>(TResearchFigure::LargestDomainHmax)], 0.0);
    EXPECT_EQ(ResearchValues(loop, std::nullopt, std::nullopt)[8], std::nullopt);
}

// A map from rows of '#' (marked) and '.'.
TDomainFigures Domains(const std::vector<std::string>& rows) {
    const int n = static_cast<int>(rows.size());
    return CountDomains(n, [&](int i, int j) {
        return rows[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)] == '#';
    });
}

TEST(Domains, SmallHandMadeMaps) {
    // Nothing marked; everything marked.
    EXPECT_EQ(Domains({"...", "...", "..."}), (TDomainFigures{0, 0, 0}));
    EXPECT_EQ(Domains({"###", "###", "###"}), (TDomainFigures{1, 9, 9}));
    EXPECT_EQ(Domains({"#"}), (TDomainFigures{1, 1, 1}));
    EXPECT_EQ(Domains({}), (TDomainFigures{0, 0, 0}));
    // Diagonal neighbours are not joined: a checkerboard is all single sites.
    EXPECT_EQ(Domains({"#.#", ".#.", "#.#"}), (TDomainFigures{5, 1, 5}));
    // No wrap-around: the left and right columns, the top and bottom rows stay apart.
    EXPECT_EQ(Domains({"#..#", "#..#", "....", "...."}), (TDomainFigures{2, 2, 4}));
    EXPECT_EQ(Domains({"#...", "....", "....", "#..."}), (TDomainFigures{2, 1, 2}));
    // A U joins its arms only at the bottom row; a ring is one domain.
    EXPECT_EQ(Domains({"#.#.", "#.#.", "###.", "...#"}), (TDomainFigures{2, 7, 8}));
    EXPECT_EQ(Domains({"####", "#..#", "#..#", "####"}), (TDomainFigures{1, 12, 12}));
    // A comb whose teeth join above, and two runs of one row joined two rows later.
    EXPECT_EQ(Domains({"#####", "#.#.#", "#.#.#", ".....", "##.##"}),
              (TDomainFigures{3, 11, 15}));
    EXPECT_EQ(Domains({"#.#..", "#.#..", "###..", ".....", "....."}),
              (TDomainFigures{1, 7, 7}));
    EXPECT_EQ(Domains({"#.#.#", "#.#.#", "#####", ".....", "....."}).Count, 1);
    EXPECT_EQ(TDomainFigures({4, 3, 6}).MeanSize(), 1.5);
    EXPECT_EQ(TDomainFigures{}.MeanSize(), std::nullopt);
}

// At a branch's end the domains are those of the spins that did not follow the field.
TEST(Domains, OfTheUnreversedSpinsAtEachBranchEnd) {
    struct TSpins {
        std::vector<std::vector<double>> Rows;
        double operator()(int i, int j) const { return Rows[i - 1][j - 1]; }
    } spins{{{1, 1, -1}, {-1, 0, -1}, {1, -1, -0.0}}};
    EXPECT_EQ(BranchEndDomains(true, spins, 3), (TDomainFigures{2, 2, 3}));   // +1 at H_min
    EXPECT_EQ(BranchEndDomains(false, spins, 3), (TDomainFigures{3, 2, 4}));  // -1 at H_max
    EXPECT_EQ(BranchEndDomains(true, spins, 2), (TDomainFigures{1, 2, 2}));   // 2 x 2 only
}

// Against a plain flood fill on random maps of every density.
TEST(Domains, EqualsAFloodFillOnRandomMaps) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 1 + static_cast<int>(random() % 40);
        const double density = (random() % 101) / 100.0;
        std::vector<std::string> rows(static_cast<std::size_t>(n), std::string(n, '.'));
        for (auto& row : rows) {
            for (char& c : row) {
                c = std::uniform_real_distribution<double>(0, 1)(random) < density ? '#' : '.';
            }
        }
        TDomainFigures expected;
        std::vector<std::vector<bool>> seen(n, std::vector<bool>(n, false));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (rows[i][j] != '#' || seen[i][j]) {
                    continue;
                }
                long long size = 0;
                std::vector<std::pair<int, int>> stack{{i, j}};
                seen[i][j] = true;
                while (!stack.empty()) {
                    const auto [a, b] = stack.back();
                    stack.pop_back();
                    ++size;
                    const std::pair<int, int> next[] = {{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}};
                    for (const auto& [x, y] : next) {
                        if (x >= 0 && x < n && y >= 0 && y < n && rows[x][y] == '#' && !seen[x][y]) {
                            seen[x][y] = true;
                            stack.push_back({x, y});
                        }
                    }
                }
                ++expected.Count;
                expected.Sites += size;
                expected.Largest = std::max(expected.Largest, size);
            }
        }
        ASSERT_EQ(Domains(rows), expected) << "trial " << trial << ", n " << n;
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "latticefixture.h"
#include "recordingwindow.h"

namespace {

// Runs the exchange command on a fresh lattice and a recording window, then checks the site maps,
// the painted cells, the readouts and the order of window calls. Tests set the box texts first and
// then call Run, which hands the shared state, window and generator to the command. Random
// outcomes are not written into the tests: Draws replays a seed through a second generator, and a
// dilution level just above a known draw decides which sites are enhanced. The last row and column
// repeat the first ones, which is why counts of draws and counts of sites differ.
constexpr std::uint32_t Seed = 12345;

// The uniform numbers the exchange command draws for a lattice of size n, in order.
std::vector<double> Draws(std::uint32_t seed, int n) {
    TUniformGenerator generator;
    generator.Seed(seed);
    // Row n and column n are copies, so (n - 1) x (n - 1) sites need a number, for example 25 for
    // n = 6. For n = 1 that product would be 0, yet the single site still takes one draw.
    std::vector<double> draws(n == 1 ? 1 : (n - 1) * (n - 1));
    for (double& u : draws)
        u = generator.NextUniform();
    return draws;
}

// The exact decimal text of a uniform number (a multiple of 2^-32).
std::string ExactText(double u) {
    char text[64];
    // Callers also pass std::nextafter(u, 1.0), which has finer bits than 2^-32. For a nonzero u
    // that step is at least 2^-84, about 5e-26, so it survives rounding at the 32nd decimal and
    // the text still lies above u.
    std::snprintf(text, sizeof text, "%.32f", u);
    return text;
}

// Keeps everything a command works on together, so a test can call Run several times and see what
// a later command inherits from an earlier one.
struct TLee {
    std::unique_ptr<TLatticeState> State = FreshLattice();
    TRecordingWindow Window;
    TUniformGenerator Generator;
    // Gives the message of the error the command raised, or an empty string when it finished.
    std::string Run(std::uint32_t seed = Seed) {
        return ErrorOf([&] { RunLeeCommand(*State, Window, Generator, seed); });
    }
};

// No draw is below a level of 0, so the unreadable enhancement text must not cause an error: it is
// read only when a site is enhanced.
TEST(LeeCommand, WithoutDilutionEveryConstantIsOneAndEnhancementIsNeverRead) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "5");
    lee.Window.SetText(TParameter::DilutionLevel, "0");
    lee.Window.SetText(TParameter::EnhancementConstant, "not a number");
    ASSERT_EQ(lee.Run(), "");
    EXPECT_EQ(lee.Window.Count("ReadReal Edit3"), 0);
    EXPECT_EQ(lee.Window.Shown[TReadout::SurfaceRatio], "0    ");
    EXPECT_EQ(lee.State->EnhancedCount, 0);
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j) {
            // Counts the missing neighbours: corner (1, 1) gives 2 and an energy of 4 - 2 = 2, (1,
            // 3) gives 1 and 3, and (3, 3) gives 0 and 4.
            const int edges = (i == 1 || i == 5) + (j == 1 || j == 5);
            EXPECT_EQ(lee.State->Exchange(i, j), 1.0);
            EXPECT_EQ(lee.State->Spin(i, j), 1.0);
            EXPECT_EQ(lee.State->ExchangeEnergy(i, j), 4.0 - edges) << i << ", " << j;
            EXPECT_EQ(lee.Window.Cell(TMapPanel::Lee, i, j), TCellColour::White);
            EXPECT_EQ(lee.Window.Cell(TMapPanel::Energy, i, j), TCellColour::Yellow);
        }
    }
    EXPECT_FALSE(lee.Window.Cell(TMapPanel::Lee, 6, 1).has_value());
}

TEST(LeeCommand, FullDilutionEnhancesEverySite) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "4");
    lee.Window.SetText(TParameter::DilutionLevel, "1");
    lee.Window.SetText(TParameter::EnhancementConstant, "2.5");
    ASSERT_EQ(lee.Run(), "");
    EXPECT_EQ(lee.State->EnhancedCount, 16);
    EXPECT_EQ(lee.Window.Shown[TReadout::SurfaceRatio], "1    ");
    // The constant is read again for every enhanced site, copies included: 16 reads on a 4 x 4
    // lattice, not 9.
    EXPECT_EQ(lee.Window.Count("ReadReal Edit3"), 16);
    // Each neighbour adds 2.5: two at a corner make 5, three on an edge 7.5, four inside 10.
    EXPECT_EQ(lee.State->ExchangeEnergy(1, 1), 5.0);
    EXPECT_EQ(lee.State->ExchangeEnergy(1, 2), 7.5);
    EXPECT_EQ(lee.State->ExchangeEnergy(2, 2), 10.0);
    EXPECT_EQ(lee.State->ExchangeEnergy(4, 4), 5.0);
    EXPECT_EQ(lee.Window.Cell(TMapPanel::Lee, 4, 4), TCellColour::Red);
    EXPECT_EQ(lee.Window.Cell(TMapPanel::Energy, 1, 1), TCellColour::Black);
}

TEST(LeeCommand, ComparesStrictlyWithTheDilutionLevel) {
    // N = 2 draws one number, shared by all four sites.
    const double u = Draws(Seed, 2)[0];
    // At the level u the test u < u fails and nothing is enhanced. One double higher it holds for
    // the shared draw, so all four sites count.
    for (const auto& [dilution, expectedCount] :
         std::vector<std::pair<double, int>>{{u, 0}, {std::nextafter(u, 1.0), 4}}) {
        TLee lee;
        lee.Window.SetText(TParameter::LatticeSize, "2");
        lee.Window.SetText(TParameter::DilutionLevel, ExactText(dilution));
        ASSERT_EQ(lee.Run(), "");
        EXPECT_EQ(lee.State->EnhancedCount, expectedCount) << ExactText(dilution);
        // Every site's energy is twice the shared constant.
        EXPECT_EQ(lee.State->ExchangeEnergy(2, 2), 2 * lee.State->Exchange(1, 1));
    }
}

// A seed whose smallest draw for an n lattice falls on the generated site `where`.
std::uint32_t SeedWithMinimumAt(int n, auto where) {
    // The search has no upper bound, so the predicate must accept at least one generated site, and
    // n must be 2 or more because the index is divided by n - 1.
    for (std::uint32_t seed = 1;; ++seed) {
        const std::vector<double> draws = Draws(seed, n);
        const auto minimum = std::min_element(draws.begin(), draws.end()) - draws.begin();
        // Draws are in row order, n - 1 to a row. For n = 9, index 28 gives i = 28 / 8 + 1 = 4 and
        // j = 28 % 8 + 1 = 5.
        const int i = static_cast<int>(minimum) / (n - 1) + 1;
        const int j = static_cast<int>(minimum) % (n - 1) + 1;
        if (where(i, j))
            return seed;
    }
}

TEST(LeeCommand, OneEnhancedInteriorSiteGivesABlackCrossWithAYellowCentre) {
    const int n = 9;
    // Site (4, 5) is off the first row and column, so it has no copy and its draw enhances one
    // site only.
    const std::uint32_t seed = SeedWithMinimumAt(n, [](int i, int j) { return i == 4 && j == 5; });
    const std::vector<double> draws = Draws(seed, n);
    const double minimum = *std::min_element(draws.begin(), draws.end());
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "9");
    // The next double above the smallest draw is the lowest level that the strict comparison lets
    // through, so larger draws are not selected.
    lee.Window.SetText(TParameter::DilutionLevel, ExactText(std::nextafter(minimum, 1.0)));
    ASSERT_EQ(lee.Run(seed), "");
    ASSERT_EQ(lee.State->EnhancedCount, 1);
    // A site's own constant is not part of its sum: (4, 5) still sees four neighbours of 1, while
    // each of those sees 1 + 1 + 1 + 10 = 13. The 10 is the enhancement constant the window
    // supplies when a test sets none.
    EXPECT_EQ(lee.State->ExchangeEnergy(4, 5), 4.0);
    for (auto [i, j] : {std::pair{3, 5}, {5, 5}, {4, 4}, {4, 6}}) {
        EXPECT_EQ(lee.State->ExchangeEnergy(i, j), 13.0);
        EXPECT_EQ(lee.Window.Cell(TMapPanel::Energy, i, j), TCellColour::Black);
    }
    EXPECT_EQ(lee.Window.Cell(TMapPanel::Energy, 4, 5), TCellColour::Yellow);
    EXPECT_EQ(lee.Window.Cell(TMapPanel::Lee, 4, 5), TCellColour::Red);
    EXPECT_EQ(lee.Window.Cell(TMapPanel::Energy, 2, 2), TCellColour::Yellow);
}

// Site (1, 1) is also the source of (1, 3), (3, 1) and (3, 3), so one low draw enhances four of
// the nine sites.
TEST(LeeCommand, ThreeByThreeCountsTheCopiesOfAnEnhancedCorner) {
    const std::uint32_t seed = SeedWithMinimumAt(3, [](int i, int j) { return i == 1 && j == 1; });
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "3");
    // Index 0 is site (1, 1), which the seed search made the smallest draw.
    lee.Window.SetText(TParameter::DilutionLevel,
                       ExactText(std::nextafter(Draws(seed, 3)[0], 1.0)));
    ASSERT_EQ(lee.Run(seed), "");
    EXPECT_EQ(lee.State->EnhancedCount, 4);
    // The window receives the ratio in full long double precision, before it is cut to the five
    // characters shown.
    EXPECT_EQ(lee.Window.Written[TReadout::SurfaceRatio], 4.0L / 9.0L);
    for (auto [i, j] : {std::pair{1, 1}, {1, 3}, {3, 1}, {3, 3}}) {
        EXPECT_EQ(lee.State->Exchange(i, j), 10.0);
    }
}

// The neighbours of (1, 1) lie outside a 1 x 1 lattice but are still read. A fresh state has zeros
// there, giving 0. After a 3 x 3 run, (1, 2) and (2, 1) keep constant 1 and spin 1, giving 1 + 1 =
// 2.
TEST(LeeCommand, OneByOneReadsTheNeighboursLeftOutsideTheLattice) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "1");
    ASSERT_EQ(lee.Run(), "");
    EXPECT_EQ(lee.State->ExchangeEnergy(1, 1), 0.0);

    // This run has to come before the second 1 x 1 run, which reads the sites filled here and does
    // not clear them.
    lee.Window.SetText(TParameter::LatticeSize, "3");
    lee.Window.SetText(TParameter::DilutionLevel, "0");
    ASSERT_EQ(lee.Run(), "");
    lee.Window.SetText(TParameter::LatticeSize, "1");
    ASSERT_EQ(lee.Run(), "");
    EXPECT_EQ(lee.State->ExchangeEnergy(1, 1), 2.0);
}

TEST(LeeCommand, SeedsFromTheClockAndDrawsOneNumberPerGeneratedSite) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "6");
    ASSERT_EQ(lee.Run(777), "");
    TUniformGenerator replica;
    replica.Seed(777);
    // Size 6 has 5 x 5 = 25 generated sites. Past them, an equal next number shows that the
    // command used seed 777 and drew exactly that many.
    for (int k = 0; k < 25; ++k)
        replica.NextUniform();
    EXPECT_EQ(lee.Generator.NextUniform(), replica.NextUniform());
}

TEST(LeeCommand, PaintsEachCellAsSoonAsItsSiteIsDecided) {
    TLee lee;
    lee.Window.LogCells = true;
    lee.Window.SetText(TParameter::LatticeSize, "2");
    lee.Window.SetText(TParameter::DilutionLevel, "0");
    ASSERT_EQ(lee.Run(), "");
    // The order shows two passes: all constants are decided and painted before the ratio is
    // written, and the energies follow because a site's sum needs the constants of later
    // neighbours. The size is read before the panels are cleared, and Edit3 is absent because
    // nothing is enhanced.
    const std::vector<std::string> expected = {"ReadInteger Edit5",
                                               "ClearPanel Shape1",
                                               "ClearPanel Shape3",
                                               "ReadReal Edit1",
                                               "PaintCell Lee 1 1 White",
                                               "PaintCell Lee 1 2 White",
                                               "PaintCell Lee 2 1 White",
                                               "PaintCell Lee 2 2 White",
                                               "WriteResult MaskEdit10 0    ",
                                               "PaintCell Energy 1 1 Yellow",
                                               "PaintCell Energy 1 2 Yellow",
                                               "PaintCell Energy 2 1 Yellow",
                                               "PaintCell Energy 2 2 Yellow"};
    EXPECT_EQ(lee.Window.Log, expected);
}

TEST(LeeCommand, PaintsOnlyTheFirstSeventyRowsAndColumns) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "100");
    ASSERT_EQ(lee.Run(), "");
    // Both panels stop at 70 x 70 cells, so size 100 gives 2 x 4900 = 9800 paints.
    EXPECT_EQ(lee.Window.CellPaints, 2 * 70 * 70);
    EXPECT_TRUE(lee.Window.Cell(TMapPanel::Lee, 70, 70).has_value());
}

TEST(LeeCommand, FailuresLeaveTheStateAsFarAsTheCommandGot) {
    // Size not an integer: nothing but the two counters changes.
    {
        TLee lee;
        lee.State->LatticeSize = 7;
        lee.State->Exchange(1, 1) = 5.0;
        lee.Window.SetText(TParameter::LatticeSize, "abc");
        EXPECT_EQ(lee.Run(), "'abc' is not a valid integer value");
        // The old size 7 is dropped before the text converts, so a failed read leaves 0, while the
        // old constants stay.
        EXPECT_EQ(lee.State->LatticeSize, 0);
        EXPECT_EQ(lee.State->Exchange(1, 1), 5.0);
        EXPECT_EQ(lee.Window.Count("ClearPanel Shape1"), 0);
    }
    // Sizes outside 1..300 are refused before anything is cleared.
    for (const char* text : {"0", "-4", "301", " 2147483647"}) {
        TLee lee;
        lee.Window.SetText(TParameter::LatticeSize, text);
        // The message quotes the text as typed, so the blank before 2147483647 stays although the
        // integer conversion accepts it.
        EXPECT_EQ(lee.Run(),
                  "'" + std::string(text) + "' is not a valid lattice size: use 1 to 300");
        EXPECT_EQ(lee.State->LatticeSize, 0);
        EXPECT_EQ(lee.Window.Count("ClearPanel Shape1"), 0);
    }
    // Dilution not a real: panels wiped, maps zeroed, spins up, no ratio.
    {
        TLee lee;
        lee.State->Exchange(2, 2) = 5.0;
        lee.State->LocalField(2, 2) = 5.0;
        lee.Window.SetText(TParameter::LatticeSize, "4");
        lee.Window.SetText(TParameter::DilutionLevel, "0,04");
        EXPECT_EQ(lee.Run(), "'0,04' is not a valid floating point value");
        // The new size is stored before the dilution level is read, so it outlasts this failure.
        EXPECT_EQ(lee.State->LatticeSize, 4);
        EXPECT_EQ(lee.State->EnhancedCount, 0);
        EXPECT_EQ(lee.State->Exchange(2, 2), 0.0);
        EXPECT_EQ(lee.State->LocalField(2, 2), 0.0);
        EXPECT_EQ(lee.State->Spin(4, 4), 1.0);
        EXPECT_EQ(lee.Window.Count("ClearPanel Shape3"), 1);
        EXPECT_EQ(lee.Window.Shown.count(TReadout::SurfaceRatio), 0u);
    }
    // Enhancement constant not a real: stops at the first enhanced site.
    {
        const int n = 6;
        const std::vector<double> draws = Draws(Seed, n);
        TLee lee;
        lee.Window.SetText(TParameter::LatticeSize, "6");
        lee.Window.SetText(TParameter::DilutionLevel, "0.5");
        lee.Window.SetText(TParameter::EnhancementConstant, "ten");
        EXPECT_EQ(lee.Run(), "'ten' is not a valid floating point value");
        const auto first =
            std::find_if(draws.begin(), draws.end(), [](double u) { return u < 0.5; });
        // Without a draw below 0.5 the constant would not be read and there would be no stop site
        // to compute.
        ASSERT_NE(first, draws.end());
        // With n = 6, index 7 would be site (7 / 5 + 1, 7 % 5 + 1) = (2, 3).
        const int stopI = static_cast<int>(first - draws.begin()) / (n - 1) + 1;
        const int stopJ = static_cast<int>(first - draws.begin()) % (n - 1) + 1;
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                // Sites are decided row by row, the copy in column 6 along with its row.
                // Everything ahead of the stop site therefore holds 1 and is painted, while the
                // stop site itself is still 0.
                const bool before = i < stopI || (i == stopI && j < stopJ);
                EXPECT_EQ(lee.State->Exchange(i, j), before ? 1.0 : 0.0) << i << ", " << j;
                EXPECT_EQ(lee.Window.Cell(TMapPanel::Lee, i, j).has_value(), before);
                // Energies belong to the second pass, which the failure prevents.
                EXPECT_EQ(lee.State->ExchangeEnergy(i, j), 0.0);
            }
        }
        EXPECT_EQ(lee.State->EnhancedCount, 0);
        EXPECT_EQ(lee.Window.Count("PaintCell Energy 1 1 Yellow"), 0);
        EXPECT_EQ(lee.Window.Shown.count(TReadout::SurfaceRatio), 0u);
    }
}

// A command that fails after seeding has drawn a number for every generated site, as it
// draws them all before it reads the dilution level, so the next command's numbers are
// the same whether the failure comes at the dilution level, at the first enhanced site
// or at none.
TEST(LeeCommand, FailuresLeaveTheGeneratorPastEveryGeneratedSite) {
    // One run: three box texts, the count of numbers it must have drawn, and the expected error,
    // empty for success.
    struct TCase {
        const char* Size;
        const char* Dilution;
        const char* Enhancement;
        int Generated;
        const char* Error;
    };
    const TCase cases[] = {
        {"6", "0,04", "10", 25, "'0,04' is not a valid floating point value"},
        {"6", "0.5", "ten", 25, "'ten' is not a valid floating point value"},
        {"6", "1", "ten", 25, "'ten' is not a valid floating point value"},
        {"1", "1", "ten", 1, "'ten' is not a valid floating point value"},
        {"6", "0.5", "10", 25, ""},
    };
    for (const TCase& c : cases) {
        TLee lee;
        lee.Window.SetText(TParameter::LatticeSize, c.Size);
        lee.Window.SetText(TParameter::DilutionLevel, c.Dilution);
        lee.Window.SetText(TParameter::EnhancementConstant, c.Enhancement);
        EXPECT_EQ(lee.Run(), c.Error) << c.Size << " " << c.Dilution << " " << c.Enhancement;
        TUniformGenerator replica;
        replica.Seed(Seed);
        for (int k = 0; k < c.Generated; ++k)
            replica.NextUniform();
        // Compares the 26th number for size 6 and the 2nd for size 1. A command that drew only as
        // far as its failure would yield an earlier one.
        EXPECT_EQ(lee.Generator.NextUniform(), replica.NextUniform())
            << c.Size << " " << c.Dilution << " " << c.Enhancement;
    }
}

TEST(LeeCommand, LaterSmallerLatticeLeavesTheOuterSitesAlone) {
    TLee lee;
    lee.Window.SetText(TParameter::LatticeSize, "20");
    lee.Window.SetText(TParameter::DilutionLevel, "1");
    ASSERT_EQ(lee.Run(), "");
    lee.Window.SetText(TParameter::LatticeSize, "10");
    lee.Window.SetText(TParameter::DilutionLevel, "0");
    ASSERT_EQ(lee.Run(), "");
    // The second run rewrites rows and columns 1 to 10 only. Outside that block the 10 of the
    // fully diluted first run remains, even at (20, 1), where just the row is out of range.
    EXPECT_EQ(lee.State->Exchange(10, 10), 1.0);
    EXPECT_EQ(lee.State->Exchange(11, 11), 10.0);
    EXPECT_EQ(lee.State->Exchange(20, 1), 10.0);
}

}  // namespace

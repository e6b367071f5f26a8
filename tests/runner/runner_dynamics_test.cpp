// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "commandline.h"
#include "dynamicsrealization.h"
#include "realization.h"
#include "resultcodec.h"
#include "rundescription.h"

namespace {

// A result of the research dynamics: a later loop and a few avalanches.
TRealizationResult DynamicsResult() {
    TRealizationResult result;
    result.Figures[0] = -0.25;
    result.Down = {{3, 1}, {-3, -0.5}};
    TRealizationResult later;
    later.Figures[1] = 2.5;
    later.Up = {{-3, -0.5}, {2.0000000000000004, 1}};
    result.LaterLoops.push_back(later);
    result.Avalanches = {{0, TSweepBranch::Descending, -1.0000000000000002, 7, {3, true}},
                         {1, TSweepBranch::Ascending, 0.5, 1, {1, false}},
                         {1, TSweepBranch::Ascending, 0.75, 2, {2, false}}};
    for (const TAvalanche& avalanche : result.Avalanches) {
        result.AvalancheTally.Add(avalanche.Branch, avalanche.Size, avalanche.Shape);
    }
    return result;
}

}  // namespace

TEST(ResultCodec, KeepsLaterLoopsAndAvalanches) {
    const TRealizationResult original = DynamicsResult();
    const TRealizationResult back = DecodeResult(EncodeResult(original));
    EXPECT_EQ(back.Figures, original.Figures);
    EXPECT_EQ(back.Down, original.Down);
    ASSERT_EQ(back.LaterLoops.size(), 1u);
    EXPECT_EQ(back.LaterLoops[0].Figures, original.LaterLoops[0].Figures);
    EXPECT_EQ(back.LaterLoops[0].Up, original.LaterLoops[0].Up);
    EXPECT_EQ(back.Avalanches, original.Avalanches);
    EXPECT_EQ(back.AvalancheTally, original.AvalancheTally);
    // The window's results carry no part of the dynamics: their bytes stay as they were.
    TRealizationResult plain = original;
    plain.LaterLoops.clear();
    plain.Avalanches.clear();
    plain.AvalancheTally = {};
    EXPECT_LT(EncodeResult(plain).size(), EncodeResult(original).size());
    EXPECT_TRUE(DecodeResult(EncodeResult(plain)).LaterLoops.empty());
}

// Each later loop keeps its research figures; a record of version 1.1.0, which ended
// before them, gives its later loops the figures of their points and no domains.
TEST(ResultCodec, KeepsLaterLoopsResearchAndReadsOlderRecords) {
    TRealizationResult original = DynamicsResult();
    TRealizationResult& later = original.LaterLoops[0];
    later.Down = {{3, 1}, {0, 0.5}, {-3, -1}};
    later.Up = {{-3, -1}, {0, -0.25}, {3, 1}};
    later.Research = LoopFigureValues(ComputeLoopFigures(later.Down, later.Up, true));
    later.Research[static_cast<std::size_t>(TResearchFigure::DomainsHmin)] = 4;
    const std::string bytes = EncodeResult(original);
    EXPECT_EQ(DecodeResult(bytes).LaterLoops[0].Research, later.Research);

    const std::size_t researchBytes = ResearchFigureCount * (1 + sizeof(double));
    const TRealizationResult older = DecodeResult(bytes.substr(0, bytes.size() - researchBytes));
    TResearchValues expected = later.Research;
    expected[static_cast<std::size_t>(TResearchFigure::DomainsHmin)].reset();
    EXPECT_EQ(older.LaterLoops[0].Research, expected);
    EXPECT_EQ(older.LaterLoops[0].Research[static_cast<std::size_t>(TResearchFigure::RemanenceUp)],
              -0.25);
}

namespace {

struct TChoiceCase {
    std::vector<const char*> Change;
    const char* Mismatch;
};

const TChoiceCase ChoiceCases[] = {
    {{"--dynamics", "adiabatic"}, "--dynamics 'relaxed', not 'adiabatic'"},
    {{"--start", "aligned"}, "--start 'up', not 'aligned'"},
    {{"--edges", "periodic"}, "--edges 'copied', not 'periodic'"},
    {{"--loops", "3"}, "--loops '2', not '3'"},
};

TRunnerOptions Parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "exchange-bias-run");
    const auto parsed = ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    return std::get<TRunnerOptions>(parsed);
}

}  // namespace

// A study made with other choices of dynamics is another study: its manifest names them,
// so its journal is refused on resume.
TEST(StudyManifest, NamesTheDynamicsChoices) {
    const std::vector<const char*> base = {"--dynamics", "relaxed", "--loops", "2"};
    const std::string journal = RunDescription(Parsed(base).Manifest, 3, 1);
    EXPECT_EQ(DescriptionMismatch(journal, RunDescription(Parsed(base).Manifest, 3, 1), true),
              std::nullopt);
    for (const TChoiceCase& c : ChoiceCases) {
        std::vector<const char*> changed = base;
        const auto given = std::find(changed.begin(), changed.end(), std::string(c.Change[0]));
        if (given != changed.end()) {
            *(given + 1) = c.Change[1];
        } else {
            changed.insert(changed.end(), c.Change.begin(), c.Change.end());
        }
        EXPECT_EQ(
            DescriptionMismatch(journal, RunDescription(Parsed(changed).Manifest, 3, 1), true),
            std::string("the journal was written with ") + c.Mismatch);
    }
}

namespace {

TRunParameters Converted(const std::string& size, const std::string& dilution) {
    TRunParameters parameters = DefaultParameters();
    parameters.Texts[ParameterIndex(TParameter::LatticeSize)] = size;
    parameters.Texts[ParameterIndex(TParameter::DilutionLevel)] = dilution;
    ConvertAndCheck(parameters);
    return parameters;
}

long CountCells(const TWholeMap& map, TCellColour colour) {
    long count = 0;
    for (int i = 1; i <= map.Size; ++i) {
        for (int j = 1; j <= map.Size; ++j) {
            count += map.Coloured(i, j) && map.Colour(i, j) == colour ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// Copied edges keep the window's draws; a torus reports the enhanced fraction of its own
// N x N sites, as its map of exchange constants shows them.
TEST(DynamicsRealization, EdgesKeepOrOwnTheDraws) {
    const TRunParameters parameters = Converted("12", "0.3");
    const auto ratio = static_cast<int>(TFigure::SurfaceRatio);
    TDynamicsOptions options;
    options.Dynamics = TDynamics::Relaxed;
    const TRealizationResult window = RunRealization(parameters, 9, true, nullptr);
    const TRealizationResult copied = RunDynamicsRealization(parameters, 9, true, nullptr, options);
    EXPECT_EQ(copied.Figures[ratio], window.Figures[ratio]);
    EXPECT_EQ(copied.Maps.Map(TMapPanel::Lee).Cells, window.Maps.Map(TMapPanel::Lee).Cells);

    options.Edges = TEdges::Periodic;
    const TRealizationResult torus = RunDynamicsRealization(parameters, 9, true, nullptr, options);
    const TWholeMap& lee = torus.Maps.Map(TMapPanel::Lee);
    ASSERT_EQ(lee.Size, 12);
    EXPECT_EQ(torus.Figures[ratio], CountCells(lee, TCellColour::Red) / 144.0);
    // Row 12 is a row of its own, not a copy of row 1.
    EXPECT_NE(std::vector<std::uint8_t>(lee.Cells.begin(), lee.Cells.begin() + 12),
              std::vector<std::uint8_t>(lee.Cells.end() - 12, lee.Cells.end()));
}

// With exchange constants >= 0 the relaxed and adiabatic dynamics have return-point
// memory: the second loop ends in the state it started from, so the third loop repeats
// it exactly, domains at both branch ends included. The first loop (from every spin +1)
// differs: the training of the first loop.
TEST(DynamicsRealization, LaterLoopsHaveResearchFiguresAndRepeat) {
    const TRunParameters parameters = Converted("24", "0.1");
    for (const TDynamics dynamics : {TDynamics::Relaxed, TDynamics::Adiabatic}) {
        TDynamicsOptions options;
        options.Dynamics = dynamics;
        options.Loops = 3;
        const TRealizationResult result =
            RunDynamicsRealization(parameters, 5, false, nullptr, options);
        ASSERT_EQ(result.LaterLoops.size(), 2u);
        const TRealizationResult& second = result.LaterLoops[0];
        const TRealizationResult& third = result.LaterLoops[1];
        for (const TResearchFigure figure :
             {TResearchFigure::BiasField, TResearchFigure::LoopArea, TResearchFigure::DomainsHmin,
              TResearchFigure::LargestDomainHmax}) {
            EXPECT_TRUE(second.Research[static_cast<std::size_t>(figure)].has_value());
        }
        EXPECT_EQ(second.Down, third.Down);
        EXPECT_EQ(second.Up, third.Up);
        EXPECT_EQ(second.Research, third.Research);
        EXPECT_EQ(second.Figures, third.Figures);
        EXPECT_NE(result.Research, second.Research);
    }
}

// The adiabatic dynamics leave a point at every avalanche: their branches are kept as the
// changes of nearby fields and of spin sums, well under the 16 bytes of a point's doubles,
// in blocks that hold little more than the bytes.
TEST(DynamicsRealization, AdiabaticBranchesAreKeptCompactly) {
    TDynamicsOptions options;
    options.Dynamics = TDynamics::Adiabatic;
    options.Edges = TEdges::Periodic;
    const TRealizationResult result =
        RunDynamicsRealization(Converted("500", "0.04"), 3, false, nullptr, options);
    for (const TLoopTrace* branch : {&result.Down, &result.Up}) {
        ASSERT_GT(branch->size(), 40000u);
        EXPECT_EQ(branch->Sites(), 500 * 500);
        const double bytesPerPoint =
            static_cast<double>(branch->CodeBytes()) / static_cast<double>(branch->size());
        EXPECT_LT(bytesPerPoint, 7.5);
        EXPECT_LT(branch->HeldBytes(), branch->CodeBytes() + 2 * TLoopTrace::BlockBytes);
    }
}

// The numbers behind a torus's maps are its own sites': the enhanced sites of
// exchange-constants.npy are the red cells of its map of exchange constants.
TEST(DynamicsRealization, TorusNumbersAreItsOwnSites) {
    const TRunParameters parameters = Converted("12", "0.3");
    TDynamicsOptions options;
    options.Dynamics = TDynamics::Relaxed;
    options.Edges = TEdges::Periodic;
    const TRealizationResult torus = RunDynamicsRealization(parameters, 9, true, nullptr, options);
    const TNumericMaps numbers = LatticeNumbers(parameters, 9, TEdges::Periodic);
    const TWholeMap& lee = torus.Maps.Map(TMapPanel::Lee);
    ASSERT_EQ(numbers.Size, 12);
    ASSERT_EQ(numbers.ExchangeConstants.size(), 144u);
    for (int i = 1; i <= 12; ++i) {
        for (int j = 1; j <= 12; ++j) {
            const double constant =
                numbers.ExchangeConstants[static_cast<std::size_t>((i - 1) * 12 + j - 1)];
            EXPECT_EQ(constant == 10.0, lee.Colour(i, j) == TCellColour::Red) << i << ' ' << j;
            EXPECT_TRUE(constant == 10.0 || constant == 1.0);
        }
    }
    // The copied edges' lattice of 12 differs from the torus.
    EXPECT_NE(LatticeNumbers(parameters, 9).ExchangeConstants, numbers.ExchangeConstants);
}

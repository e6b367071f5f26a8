// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dynamicsrealization.h"

// The avalanche shapes of both adiabatic dynamics: lattices whose avalanches are known by
// hand, and what every avalanche of random lattices must satisfy.

namespace {

TRunParameters Parameters(const std::string& size, const std::string& sd,
                          const std::string& enhancement = "1", const std::string& dilution = "0") {
    TRunParameters parameters = DefaultParameters();
    parameters.Texts = {size, enhancement, dilution, sd, "6", "-6", "10"};
    ConvertAndCheck(parameters);
    return parameters;
}

TDynamicsOptions Adiabatic(TEdges edges) {
    TDynamicsOptions options;
    options.Dynamics = TDynamics::Adiabatic;
    options.Edges = edges;
    options.KeepAvalanches = true;
    return options;
}

// Both dynamics' avalanches, which must be the same.
std::vector<TAvalanche> Avalanches(const TRunParameters& parameters,
                                   const TDynamicsOptions& options, std::uint32_t seed) {
    const TRealizationResult reference =
        RunReferenceDynamicsRealization(parameters, seed, false, nullptr, options);
    const std::optional<TRealizationResult> sorted =
        RunSortedDynamicsRealization(parameters, seed, false, nullptr, options);
    EXPECT_TRUE(sorted.has_value());
    if (sorted) {
        EXPECT_EQ(sorted->Avalanches, reference.Avalanches);
        EXPECT_EQ(sorted->AvalancheTally, reference.AvalancheTally);
    }
    return reference.Avalanches;
}

}  // namespace

// Without disorder a 3 x 3 lattice reverses whole, once a branch. With copied edges the
// four corners (two neighbours) go first, then the four edge sites, which have lost two of
// their three, then the centre: three generations. On the torus every site has four
// neighbours and all reverse in the first generation.
TEST(AvalancheShapes, AWholeLatticeReversesInGenerationsKnownByHand) {
    const struct {
        TEdges Edges;
        int Duration;
    } cases[] = {{TEdges::Copied, 3}, {TEdges::Periodic, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(EdgesName(c.Edges));
        const std::vector<TAvalanche> avalanches =
            Avalanches(Parameters("3", "0"), Adiabatic(c.Edges), 7);
        ASSERT_EQ(avalanches.size(), 2u);
        for (const TAvalanche& avalanche : avalanches) {
            EXPECT_EQ(avalanche.Size, 9);
            EXPECT_EQ(avalanche.Shape, (TAvalancheShape{c.Duration, true}));
        }
    }
}

// Over random lattices: a single reversal is one generation and spans nothing; a generation
// reverses at least one spin; a spanning avalanche has at least a row's or a column's sites. Strong
// disorder gives many lone reversals, weak disorder avalanches that sweep the lattice.
TEST(AvalancheShapes, EveryAvalancheOfRandomLatticesIsConsistent) {
    const struct {
        const char* Size;
        const char* Sd;
        TEdges Edges;
        bool SomeLone, SomeSpanning;  // what the three seeds must give
    } cases[] = {
        {"12", "3", TEdges::Copied, true, false},   {"12", "3", TEdges::Periodic, true, false},
        {"20", "0.8", TEdges::Copied, false, true}, {"20", "0.8", TEdges::Periodic, false, true},
        {"2", "1", TEdges::Copied, false, false},   {"3", "1", TEdges::Periodic, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Size) + " " + c.Sd + " " + EdgesName(c.Edges));
        const TRunParameters parameters = Parameters(c.Size, c.Sd);
        const int n = parameters.Size;
        int lone = 0, spanning = 0;
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            for (const TAvalanche& a : Avalanches(parameters, Adiabatic(c.Edges), seed)) {
                EXPECT_GE(a.Shape.Duration, 1);
                EXPECT_LE(a.Shape.Duration, a.Size);
                if (a.Size == 1) {
                    ++lone;
                    EXPECT_EQ(a.Shape.Duration, 1);
                    EXPECT_FALSE(a.Shape.Spans);
                }
                if (a.Shape.Spans) {
                    ++spanning;
                    EXPECT_GE(a.Size, n);
                }
            }
        }
        EXPECT_TRUE(lone > 0 || !c.SomeLone);
        EXPECT_TRUE(spanning > 0 || !c.SomeSpanning);
    }
}

// An enhanced site with a negative constant keeps the reference dynamics' sweep order, whose
// spins depend on it: the duration is not measured there, whether an avalanche spans is.
// (A tiny constant, since larger ones soon keep spins reversing back and forth without end.)
TEST(AvalancheShapes, NegativeConstantsLeaveDurationsUnmeasured) {
    const TRunParameters parameters = Parameters("12", "2", "-1e-300", "0.04");
    const TDynamicsOptions options = Adiabatic(TEdges::Periodic);
    ASSERT_FALSE(SortedDynamicsFit(parameters, options));
    const TRealizationResult result =
        RunReferenceDynamicsRealization(parameters, 5, false, nullptr, options);
    ASSERT_FALSE(result.Avalanches.empty());
    for (const TAvalanche& a : result.Avalanches) {
        EXPECT_EQ(a.Shape.Duration, 0);
        EXPECT_TRUE(!a.Shape.Spans || a.Size >= parameters.Size);
    }
}

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "compactlattice.h"
#include "environmentsites.h"
#include "randomfieldorder.h"

namespace {

// Checks RandomFieldOrder against a plain comparison sort on lattices whose fields strain a
// bucketed sort. Each table row gives a size, an edge rule, a share of enhanced sites and a field
// generator; the test fills a lattice from them, views it through TEnvironmentSites and compares
// the two permutations, then the group boundaries. KeepGroups runs before either order is made,
// because the plain sort compares by KeptGroup.
struct TOrderCase {
    const char* Name;
    int N;
    TEdges Edges;
    double EnhancedShare;  // of the sites, so that the groups differ
    std::function<double(std::mt19937_64&)> Field;
};

// The order the sorted-list dynamics need, by the plainest means: every site of the block
// sorted by group, then field, then index.
std::vector<std::uint32_t> PlainOrder(const TEnvironmentSites& sites) {
    std::vector<std::uint32_t> order;
    sites.ForEachSite([&](std::size_t site) { order.push_back(static_cast<std::uint32_t>(site)); });
    // The index as last key leaves no two sites equal, so the unstable std::sort has just one
    // possible result. Since -0.0 == 0.0, both zeros tie: site 7 holding 0.0 comes before site 9
    // holding -0.0.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int ga = sites.KeptGroup(a), gb = sites.KeptGroup(b);
        const double ha = sites.RandomField(a), hb = sites.RandomField(b);
        return ga != gb ? ga < gb : ha < hb || (ha == hb && a < b);
    });
    return order;
}

TEST(RandomFieldOrder, EqualsAPlainSortOfTheSites) {
    constexpr double Inf = std::numeric_limits<double>::infinity();
    // The inner lambda copies sd, as it outlives this call, and builds a new distribution for each
    // draw, so no spare deviate carries over.
    const auto normal = [](double sd) {
        return [sd](std::mt19937_64& random) {
            return std::normal_distribution<double>(0.0, sd)(random);
        };
    };
    const TOrderCase cases[] = {
        {"normal fields, many buckets", 300, TEdges::Copied, 0.04, normal(2.0)},
        {"normal fields on a torus", 257, TEdges::Periodic, 0.3, normal(0.5)},
        // One bucket too large to gather: sorted where it lies.
        {"every field equal", 300, TEdges::Copied, 0.0, [](std::mt19937_64&) { return 0.25; }},
        {"few values, both zeros", 200, TEdges::Copied, 0.1,
         [](std::mt19937_64& random) {
             const double values[] = {-1.0, -0.0, 0.0, 1.0, 1.0};
             return values[random() % 5];
         }},
        // Infinite ends leave no finite scale: each group is one bucket.
        {"infinities and extremes", 150, TEdges::Copied, 0.2,
         [](std::mt19937_64& random) {
             const double values[] = {-Inf, Inf, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN, 3.0};
             // Three draws in four are multiples of 2^-40 below 1e-9, packed tightly between the
             // extremes.
             return random() % 4 == 0 ? values[random() % 6]
                                      : std::ldexp(static_cast<double>(random() % 1000), -40);
         }},
        // Most fields crowd into one coarse bucket beside a few far outliers.
        {"outliers", 300, TEdges::Copied, 0.0,
         [](std::mt19937_64& random) {
             // About 90 of the 90000 sites draw 0, 1e300 or 2e300; the others stay below 1e-4.
             return random() % 1000 == 0 ? 1e300 * static_cast<double>(random() % 3)
                                         : static_cast<double>(random() % 100000) * 1e-9;
         }},
        {"tiny lattice", 2, TEdges::Copied, 0.5, normal(1.0)},
    };
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Reseeded for each case, so a row's lattice does not depend on the rows before it.
        std::mt19937_64 random(12345);
        TCompactLattice lattice;
        // A torus is stored one site wider, 258 a side for N = 257, and the fill below covers that
        // extra row and column too.
        const int stored = c.N + (c.Edges == TEdges::Periodic ? 1 : 0);
        lattice.Resize(stored);
        lattice.SetEnhancement(10.0);
        for (std::size_t k = 0; k < static_cast<std::size_t>(stored) * stored; ++k) {
            lattice.RandomFields()[k] = c.Field(random);
            if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < c.EnhancedShare) {
                lattice.Flags()[k] |= compact_site::Enhanced;
            }
        }
        TEnvironmentSites sites(lattice, c.N, c.Edges);
        ASSERT_TRUE(sites.Fits());
        sites.KeepGroups();
        std::vector<std::uint32_t> order(sites.Sites());
        TGroupStarts starts{};
        RandomFieldOrder(sites, starts, order.data());
        EXPECT_EQ(order, PlainOrder(sites));
        for (int g = 0; g < TEnvironmentSites::Groups; ++g) {
            // Group g occupies the half-open range from starts[g] to starts[g + 1]; an empty group
            // has equal ends and is passed over.
            for (std::size_t k = starts[g]; k < starts[g + 1]; ++k) {
                ASSERT_EQ(sites.KeptGroup(order[k]), g) << "position " << k;
            }
        }
        // The loop would accept ranges that stop short, so the closing entry must equal the site
        // count.
        EXPECT_EQ(starts[TEnvironmentSites::Groups], sites.Sites());
    }
}

}  // namespace

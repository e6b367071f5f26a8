// SPDX-License-Identifier: MIT
// The figures of a minor loop on hand-made loops: every rule of their definitions.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "minorloopfigures.h"

namespace {

using TBranch = std::vector<TLoopPoint>;
constexpr std::nullopt_t None = std::nullopt;

struct TMinorCase {
    std::string Name;
    TBranch Up;
    TBranch Down;
    std::optional<double> CrossingUp, CrossingDown, Bias, Coercive, Area, Drift;
};

const TMinorCase MinorCases[] = {
    // A square loop from -1 to +1: middle 0, crossings halfway through the jumps.
    {"square",
     {{-2, -1}, {-1, -1}, {0, -1}, {1, 1}, {2, 1}},
     {{2, 1}, {1, 1}, {0, 1}, {-1, -1}, {-2, -1}},
     0.5,
     -0.5,
     0.0,
     0.5,
     2.0,
     0.0},
    // A shifted loop from -0.5 to 0.5 that does not close: it ends 0.2 above its start.
    // Area: 2.0 down the last step, 0.6 closing at HA, -1.5 up the jump.
    {"shifted, drifting",
     {{-3, -0.5}, {-2, -0.5}, {-1, 0.5}, {0, 0.5}},
     {{0, 0.5}, {-1, 0.5}, {-2, 0.5}, {-3, -0.3}},
     -1.5,
     -2.625,
     -2.0625,
     0.5625,
     1.1,
     0.2},
    // A point exactly at the middle is the crossing.
    {"point at the middle",
     {{0, -1}, {1, 0}, {2, 1}},
     {{2, 1}, {1, 1}, {0, -1}},
     1.0,
     0.5,
     0.75,
     0.25,
     1.0,
     0.0},
    // Nothing reverses: no crossing, no area, no drift.
    {"flat", {{0, 1}, {1, 1}}, {{1, 1}, {0, 1}}, None, None, None, None, 0.0, 0.0},
};

void ExpectFigure(const std::optional<double>& actual, const std::optional<double>& expected,
                  const std::string& what) {
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_DOUBLE_EQ(*actual, *expected) << what;
    }
}

}  // namespace

TEST(MinorLoopFigures, EveryRuleOnHandMadeLoops) {
    for (const TMinorCase& c : MinorCases) {
        const TMinorLoopFigures f = ComputeMinorLoopFigures(c.Up, c.Down);
        ExpectFigure(f.CrossingUp, c.CrossingUp, c.Name + ": crossing up");
        ExpectFigure(f.CrossingDown, c.CrossingDown, c.Name + ": crossing down");
        ExpectFigure(f.BiasField, c.Bias, c.Name + ": bias field");
        ExpectFigure(f.CoerciveField, c.Coercive, c.Name + ": coercive field");
        ExpectFigure(f.Area, c.Area, c.Name + ": area");
        ExpectFigure(f.Drift, c.Drift, c.Name + ": drift");
    }
}

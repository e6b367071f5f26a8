// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "checkedarith.h"
#include "loopplot.h"
#include "loopplotgeometry.h"

namespace {

// Checks the hysteresis plot in two layers. The first tests compare computed values with worked
// numbers: the scale made from the limits H0 and Hmin, the list of frame lines and labels, the
// pixel of a loop point and the position of the progress bar. The later ones let TLoopPlot draw on
// a 960 x 700 image and probe single pixels. Drawing needs DrawFrame first, since it sets the
// scale that PlotPoint and SweepProgress use. The colours here carry a full alpha byte, as pixels
// read back from an RGB32 image do.
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
constexpr QRgb Grey = 0xff808080;

struct TTicks {
    std::vector<int> positive;
    std::vector<int> negative;
};

// Field tick columns in drawing order; the "H" label separates the two sides.
TTicks FieldTicks(const std::vector<TFrameItem>& items) {
    TTicks ticks;
    bool negativeSide = false;
    for (const TFrameItem& item : items) {
        if (const auto* label = std::get_if<TFrameLabel>(&item)) {
            // Stays set after the first "H", so this relies on the frame listing its positive
            // ticks before that label and its negative ticks after it.
            negativeSide = negativeSide || label->text == "H";
        } else if (const auto& line = std::get<TFrameLine>(item);
                   line.from.y == 485 && line.to.y == 491 && line.from.x == line.to.x) {
            (negativeSide ? ticks.negative : ticks.positive).push_back(line.from.x);
        }
    }
    return ticks;
}

// A negative step walks to the left: Columns(767, -13, 10) runs from 767 down to 650.
std::vector<int> Columns(int first, int step, int count) {
    std::vector<int> columns;
    for (int k = 0; k < count; ++k) {
        columns.push_back(first + k * step);
    }
    return columns;
}

// An action that does not throw gives "no error", so a missing failure shows up as a text
// mismatch. Exceptions of other types pass through and fail the test.
std::string FailureOf(auto&& action) {
    try {
        action();
    } catch (const CommandError& error) {
        return error.what();
    }
    return "no error";
}

QFont LabelFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    return font;
}

QImage Surface(QRgb fill = White) {
    QImage image(960, 700, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

TEST(LoopPlotScale, MatchesTheWorkedLimits) {
    // The magnetization rows rely on the extended constant 144 / 1.2 = 120 - 2^-57.
    ASSERT_EQ(144.0L / 1.2L, 120 - std::ldexp(1.0L, -57));
    // 2^-47 is smaller than half the step between doubles near 781, which is 2^-44. The offset
    // therefore exists only in extended precision; a zero column rounded to double would be 781
    // exactly, and the second case would truncate to 781 instead of 780.
    const long double tiny = std::ldexp(1.0L, -47);
    struct Case {
        long double h0, hmin;
        double initialX, minX, fieldScale;
        long double zeroX;
        int x0, s;
    };
    // The columns fit 781 + 144 * H0 / (H0 + 0.5) and 781 - 144 * Hmin / (Hmin - 0.5). For H0 = 3
    // that is 781 + 432 / 3.5 = 904.43, and for Hmin = -2 it is 781 - 115.2 = 665.8. The field
    // scale is the distance between the two columns divided by H0 - Hmin, for example 246.857 / 6
    // = 41.143.
    const Case cases[] = {
        {3, -3, 904.4285714285714, 657.5714285714286, 41.142857142857146, 781 + tiny, 781, 41},
        {10, -10, 918.1428571428571, 643.8571428571429, 13.714285714285712, 781 - tiny, 780, 13},
        {5, -2, 911.9090909090909, 665.8, 35.15844155844156, 0, 736, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H0 " << double(c.h0) << ", Hmin " << double(c.hmin));
        const TLoopPlotScale scale = TLoopPlotScale::Compute(c.h0, c.hmin);
        EXPECT_EQ(scale.InitialFieldX, c.initialX);
        EXPECT_EQ(scale.MinFieldX, c.minX);
        EXPECT_EQ(scale.FieldScale, c.fieldScale);
        // A zero in the table means that the exact value is not checked; the case (5, -2) checks
        // only the truncated column, 736.
        if (c.zeroX != 0) {
            EXPECT_EQ(scale.ZeroFieldX, c.zeroX);
        }
        EXPECT_EQ(scale.X0(), c.x0);
        EXPECT_EQ(scale.S(), c.s);
    }
}

TEST(LoopFrame, DefaultLimitsGiveEveryElementInDrawingOrder) {
    const auto tick = [](int x) { return TFrameItem{TFrameLine{{x, 485}, {x, 491}}}; };
    const auto mTick = [](int y) { return TFrameItem{TFrameLine{{778, y}, {784, y}}}; };
    const auto label = [](int x, int y, const char* text) {
        return TFrameItem{TFrameLabel{{x, y}, text}};
    };
    // Field ticks stand 41 columns apart from 781: 822, 863, 904 on the right and 740, 699, 658 on
    // the left. M ticks come in pairs 30 rows apart around row 487, the upper one first: 457 and
    // 517, then 427 and 547. The vectors are compared whole, so a changed order fails as well as a
    // changed position.
    const std::vector<TFrameItem> expected = {
        tick(822),
        tick(863),
        tick(904),
        label(819, 495, "1"),
        label(913, 469, "H"),
        tick(740),
        tick(699),
        tick(658),
        label(734, 495, "-1"),
        TFrameItem{TFrameLine{{781, 343}, {781, 632}}},
        mTick(457),
        mTick(517),
        mTick(427),
        mTick(547),
        mTick(397),
        mTick(577),
        mTick(367),
        mTick(607),
        label(769, 355, "1"),
        label(791, 351, "M"),
        label(769, 472, "0"),
        label(766, 607, "-1"),
    };
    EXPECT_EQ(LoopFrameItems(TLoopPlotScale::Compute(3, -3)), expected);
}

TEST(LoopFrame, TicksStandWholeScaleStepsFromTheTruncatedZeroColumn) {
    struct Case {
        long double h0, hmin;
        std::vector<int> positive, negative;
        int axis;
    };
    // Both the zero column and the step are truncated before they are multiplied, so the ticks
    // drift from the plotted field. For (10, -10) the tenth tick is at 780 + 10 * 13 = 910, while
    // the field 10 itself is plotted at column 918.
    const Case cases[] = {
        {10, -10, Columns(793, 13, 10), Columns(767, -13, 10), 780},
        {5, -2, Columns(771, 35, 5), {701, 666}, 736},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H0 " << double(c.h0));
        const auto items = LoopFrameItems(TLoopPlotScale::Compute(c.h0, c.hmin));
        const TTicks ticks = FieldTicks(items);
        EXPECT_EQ(ticks.positive, c.positive);
        EXPECT_EQ(ticks.negative, c.negative);
        const TFrameLine axis{{c.axis, 343}, {c.axis, 632}};
        EXPECT_NE(std::find(items.begin(), items.end(), TFrameItem{axis}), items.end());
    }
}

TEST(LoopFrame, FractionalLimitsAddTicksByDifferentRules) {
    struct Case {
        long double h0, hmin;
        size_t positive, negative;
    };
    // The rows fit rounding up for the positive side and rounding to nearest, halves up, for the
    // negative side: 3.25 gives 4 positive ticks but 3 negative ones, and 3.75 gives 4 of each.
    const Case cases[] = {
        {2.5, -2.5, 3, 3},
        {3.25, -3.25, 4, 3},
        {3.75, -3.75, 4, 4},
        {0, -3, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H0 " << double(c.h0) << ", Hmin " << double(c.hmin));
        EXPECT_EQ(PositiveTickCount(c.h0), static_cast<long long>(c.positive));
        EXPECT_EQ(NegativeTickCount(c.hmin), static_cast<long long>(c.negative));
        const TTicks ticks = FieldTicks(LoopFrameItems(TLoopPlotScale::Compute(c.h0, c.hmin)));
        EXPECT_EQ(ticks.positive.size(), c.positive);
        EXPECT_EQ(ticks.negative.size(), c.negative);
    }
}

TEST(LoopFrame, LeavesOutTicksBeyondTheVisibleColumns) {
    const TLoopPlotScale scale = TLoopPlotScale::Compute(3, -3);
    TTicks ticks = FieldTicks(LoopFrameItems(scale, {800, 864}));
    EXPECT_EQ(ticks.positive, (std::vector<int>{822, 863}));
    EXPECT_TRUE(ticks.negative.empty());
    // The first visible column belongs to the range, so the tick at 658 stays.
    ticks = FieldTicks(LoopFrameItems(scale, {658, 741}));
    EXPECT_TRUE(ticks.positive.empty());
    EXPECT_EQ(ticks.negative, (std::vector<int>{740, 699, 658}));
    // A billion ticks far off the surface cost nothing.
    const auto farOff = LoopFrameItems(TLoopPlotScale::Compute(1e9L, 0.5L + 3.6e-8L), {0, 960});
    // The complete default frame has 22 items, so a limit of 30 is broken as soon as ticks outside
    // the visible columns are stored.
    EXPECT_LT(farOff.size(), 30u);
}

TEST(LoopPoint, FollowsTheDoubleRoundedPosition) {
    struct Case {
        long double h0, hmin;
        double h, m;
        TPixel pixel;
    };
    // A point uses the untruncated scale, so it can miss the tick of the same field: H = -1 lies
    // at 781 - 41.14 = 739.86 and goes to column 739, while the tick is at 740. At (10, -10) the
    // zero field is 781 - 2^-47, which becomes 781 as a double, so the point lands one column
    // right of the axis at 780. Rows are 487 - 120 * M, so M = 0.5 gives 427.
    const Case cases[] = {
        {3, -3, 3, 1, {904, 367}},     {3, -3, 1, 0.5, {822, 427}}, {3, -3, 0, 0, {781, 487}},
        {3, -3, -1, -0.5, {739, 547}}, {3, -3, -3, -1, {657, 607}}, {10, -10, 0, 0, {781, 487}},
        {10, -10, 10, 1, {918, 367}},  {5, -2, 0, 0, {736, 487}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "H0 " << double(c.h0) << ", (" << c.h << ", " << c.m << ")");
        const auto pixel = LoopPointPixel(TLoopPlotScale::Compute(c.h0, c.hmin), c.h, c.m);
        ASSERT_TRUE(pixel.has_value());
        EXPECT_EQ(*pixel, c.pixel);
    }
    // The column would not fit an int, so the result is empty instead of a converted value.
    EXPECT_FALSE(LoopPointPixel(TLoopPlotScale::Compute(3, -3), 1e300, 0).has_value());
}

TEST(SweepProgress, RoundsToNearestEven) {
    using enum TSweepBranch;
    struct Case {
        long double h0, hmin;
        TSweepBranch branch;
        double h;
        int position;
    };
    // The rows with limits 2 and -2 fall exactly on halves and show the rule: 12.5 gives 12, 37.5
    // gives 38, 62.5 gives 62 and 87.5 gives 88. The first rows are ordinary roundings, such as (3
    // - 2.96) / 6 * 50 = 0.33 to 0.
    const Case cases[] = {
        {3, -3, Descending, 2.96, 0},
        {3, -3, Descending, 2.92, 1},
        {3, -3, Descending, -3.040000000000004, 50},
        {3, -3, Ascending, -2.96, 50},
        {3, -3, Ascending, -2.92, 51},
        {3, -3, Ascending, 3.040000000000004, 100},
        {2, -2, Descending, 1, 12},
        {2, -2, Descending, -1, 38},
        {2, -2, Ascending, -1, 62},
        {2, -2, Ascending, 1, 88},
        // A positive Hmin tells the two ascending formulas apart.
        {3, 1, Ascending, -0.5, 56},
        {3, 1, Ascending, 0.5, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "H0 " << double(c.h0) << ", H " << c.h);
        EXPECT_EQ(SweepProgressValue(c.h0, c.hmin, c.branch, c.h), c.position);
    }
}

TEST(LoopPlotFailures, ReportTheFloatingPointError) {
    const std::string byZero = DivisionByZeroMessage;
    const std::string invalid = InvalidOperationMessage;
    // A nonzero number over zero and zero over zero are different floating point errors with
    // different messages. H0 = -0.5 makes H0 + 0.5 zero, and Hmin = 0.5 does the same on the other
    // side. With both limits 0 the two end columns coincide, and the field scale becomes 0 / 0.
    EXPECT_EQ(FailureOf([] { TLoopPlotScale::Compute(-0.5L, -3); }), byZero);
    EXPECT_EQ(FailureOf([] { TLoopPlotScale::Compute(3, 0.5L); }), byZero);
    EXPECT_EQ(FailureOf([] { TLoopPlotScale::Compute(0, 0); }), invalid);
    EXPECT_EQ(FailureOf([] { SweepProgressValue(-1, -1, TSweepBranch::Descending, -1.5); }),
              byZero);
}

// The runner forms the bar's position only where it can fail: every limit pair said to be
// safe must give a position for every finite field, and each unsafe kind fails somewhere.
TEST(SweepProgress, NeverFailsWhereSaidSafe) {
    constexpr double big = 1.7976931348623157e308;
    // The extremes of a double: both signed zeros, the smallest subnormals and the largest finite
    // values, with a few ordinary fields between them.
    const std::vector<double> fields = {0.0,  -0.0, 5e-324, -5e-324, 1.0, -1.0,
                                        1e300, -1e300, big,   -big,   0.5, -2.5};
    // Whether said safe, and whether some field makes it fail (the test is cautious: a few
    // pairs not said safe never fail either).
    struct Limits {
        long double h0, hmin;
        bool safe, fails;
    };
    // Long double limits reach far beyond the fields: 1e4000 is still finite, while 1e4932 +
    // 1e4932 overflows to infinity. With 1e-4940 as divisor, a field near 1.8e308 gives a quotient
    // around 1e5248, past the largest long double of about 1.2e4932.
    const std::vector<Limits> cases = {
        {2, -2, true, false},
        {1, 0, true, false},
        {0.5L, -0.5L, true, false},
        {3, 1, true, false},
        {1e4000L, -1e4000L, true, false},
        {-0.5L, -3, true, false},
        {0, 0, false, true},  // the divisor is 0
        {-0.5L, 0.5L, false, true},
        {1e-4940L, 0, false, true},  // a tiny divisor overflows large quotients
        {0.25L, -0.25L, false, false},
        {1e4932L, 1e4932L, false, false},  // an infinite divisor gives 0
    };
    for (const Limits& c : cases) {
        SCOPED_TRACE(testing::Message() << "H0 " << double(c.h0) << ", Hmin " << double(c.hmin));
        EXPECT_EQ(SweepProgressNeverFails(c.h0, c.hmin), c.safe);
        bool failed = false;
        for (const TSweepBranch branch : {TSweepBranch::Descending, TSweepBranch::Ascending}) {
            for (const double h : fields) {
                try {
                    SweepProgressValue(c.h0, c.hmin, branch, h);
                } catch (const CommandError&) {
                    // One failing field on either branch is enough; the loop goes on because only
                    // the existence of a failure is compared.
                    failed = true;
                }
            }
        }
        EXPECT_EQ(failed, c.fails);
    }
}

TEST(LoopPlotFailures, LeaveOnlyTheFieldAxisOnTheSurface) {
    QImage expected = Surface();
    // The field axis is drawn before the scale is computed, so it remains when the limits fail. It
    // covers columns 637 to 925, which is the width of 289 in the changed rectangle below.
    for (int x = 637; x <= 925; ++x) {
        expected.setPixel(x, 487, Black);
    }
    for (const auto& [h0, hmin] : {std::pair{-0.5L, -3.0L}, {3.0L, 0.5L}, {0.0L, 0.0L}}) {
        QImage surface = Surface();
        TLoopPlot plot(surface, LabelFont());
        EXPECT_THROW(plot.DrawFrame(h0, hmin), CommandError);
        // With no valid scale the point must be dropped without a trace.
        plot.PlotPoint(0, 0);
        EXPECT_TRUE(surface == expected) << "H0 " << double(h0) << ", Hmin " << double(hmin);
        EXPECT_EQ(plot.TakeChangedRect(), QRect(637, 487, 289, 1));
    }
}

TEST(LoopPlotDrawing, LinesPaintTheirStartButNotTheirEnd) {
    QImage surface = Surface();
    TLoopPlot plot(surface, LabelFont());
    plot.DrawFrame(3, -3);
    struct Probe {
        int x, y;
        QRgb colour;
    };
    // Each line is probed just before its start, at its start, at its last painted pixel and at
    // its end. The M axis runs from row 343 to 632 and paints 343 to 631.
    const Probe probes[] = {
        {636, 487, White}, {637, 487, Black}, {925, 487, Black}, {926, 487, White},  // field axis
        {781, 342, White}, {781, 343, Black}, {781, 631, Black}, {781, 632, White},  // M axis
        {822, 484, White}, {822, 485, Black}, {822, 490, Black}, {822, 491, White},  // field tick
        {777, 607, White}, {778, 607, Black}, {783, 607, Black}, {784, 607, White},  // M tick
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(surface.pixel(p.x, p.y), p.colour) << "(" << p.x << ", " << p.y << ")";
    }
}

TEST(LoopPlotDrawing, PointIsOneBlackPixelAndOffSurfacePointsAreSkipped) {
    QImage surface = Surface(Grey);
    TLoopPlot plot(surface, LabelFont());
    plot.DrawFrame(3, -3);
    const QImage before = surface;
    plot.PlotPoint(-1, -0.5);
    EXPECT_EQ(surface.pixel(739, 547), Black);
    // Putting the one pixel back to grey and comparing the whole image shows that the point
    // changed nothing else.
    surface.setPixel(739, 547, Grey);
    EXPECT_TRUE(surface == before);
    plot.PlotPoint(10, 0);     // column 1192, right of the surface
    plot.PlotPoint(0, 1000);   // far above the top row
    plot.PlotPoint(1e300, 0);  // beyond any int column
    EXPECT_TRUE(surface == before);
}

TEST(LoopPlotDrawing, LabelsSitOnAWhiteCellAtTheirTopLeft) {
    // A grey ground is needed here, because on a white one the white cell behind a label could not
    // be seen.
    QImage surface = Surface(Grey);
    TLoopPlot plot(surface, LabelFont());
    plot.DrawFrame(3, -3);
    // "M" at (791, 351): the corner is cell background, the pixels around stay grey.
    EXPECT_EQ(surface.pixel(791, 351), White);
    EXPECT_EQ(surface.pixel(790, 351), Grey);
    EXPECT_EQ(surface.pixel(791, 350), Grey);
    int dark = 0;
    int white = 0;
    // Counts over 7 x 11 pixels inside the cell of the "M". The thresholds are loose on purpose of
    // the font's smoothing: some strokes must be nearly black and a good part must stay pure
    // white.
    for (int y = 351; y < 362; ++y) {
        for (int x = 791; x < 798; ++x) {
            const int grey = qGray(surface.pixel(x, y));
            dark += grey < 64;
            white += grey == 255;
        }
    }
    EXPECT_GT(dark, 5);
    EXPECT_GT(white, 20);
}

TEST(LoopPlotDrawing, SecondFrameOverlaysTheFirst) {
    QImage surface = Surface();
    TLoopPlot plot(surface, LabelFont());
    plot.DrawFrame(3, -3);
    plot.PlotPoint(1, 0.5);
    plot.DrawFrame(5, -2);
    plot.PlotPoint(1, 0.5);
    // DrawFrame does not erase, so both M axes have to be complete. The same point (1, 0.5) is at
    // 781 + 41.14, column 822, on the first scale and at 736.12 + 35.16, column 771, on the
    // second.
    for (int y = 343; y <= 631; ++y) {
        ASSERT_EQ(surface.pixel(781, y), Black) << "first axis, row " << y;
        ASSERT_EQ(surface.pixel(736, y), Black) << "second axis, row " << y;
    }
    EXPECT_EQ(surface.pixel(863, 488), Black);  // a tick of the first frame
    EXPECT_EQ(surface.pixel(771, 488), Black);  // a tick of the second frame
    EXPECT_EQ(surface.pixel(822, 427), Black);  // point of the first frame
    EXPECT_EQ(surface.pixel(771, 427), Black);  // the same point on the second scale
    // Progress now follows the second frame's limits: (5 - 4.3) / 7 * 50 = 5.
    EXPECT_EQ(plot.SweepProgress(TSweepBranch::Descending, 4.3), 5);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform when the application object is built, so the variable has to be set
    // before that. A value set by the caller is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

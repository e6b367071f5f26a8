// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "commands.h"
#include "hysteresiscommand.h"
#include "hysteresissweep.h"
#include "latticefixture.h"
#include "recordingwindow.h"

namespace {

// Runs the hysteresis command against a window that records every call, and checks what it reads,
// writes, plots, paints and leaves in the lattice state. A test builds a TRun, which fills the
// boxes, then sets spins and constants in State, calls Run, and looks at the window's log and
// points. Run gives the error text, empty for a run that ended normally. The state is shared input
// and output: a run starts from the spins and coercive fields it finds there and leaves its own
// behind.
struct TRun {
    std::unique_ptr<TLatticeState> State = FreshLattice();
    TRecordingWindow Window;

    TRun(const std::string& h0, const std::string& hmin, const std::string& steps, int n) {
        Window.SetText(TParameter::InitialField, h0);
        Window.SetText(TParameter::MinimumField, hmin);
        Window.SetText(TParameter::FieldSteps, steps);
        Window.SetText(TParameter::LatticeSize, std::to_string(n));
    }
    std::string Run() {
        return ErrorOf([&] { RunHysteresisCommand(*State, Window); });
    }
    // Keeps the log's order, so the tests can pin the sequence of writes as well as their texts.
    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& entry : Window.Log) {
            // The prefix has 11 letters and a space follows, so the text from position 12 on is
            // the box name and its value, padding included.
            if (entry.rfind("WriteResult", 0) == 0)
                writes.push_back(entry.substr(12));
        }
        return writes;
    }
};

// The ferromagnet of the worked example: N = 3, every constant 1, no random field,
// all spins up.
void MakeWorkedExampleLattice(TLatticeState& s) {
    FillBlock(s.Exchange, 3, 1.0);
    FillBlock(s.Spin, 3, 1.0);
}

// Sixteen significant digits are enough to show the rounding that builds up in a field, as in
// -3.000000000000004.
std::string Decimal(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", value);
    return text;
}

// The field step is twice the range divided by the step count: 2 * 4 / 4 = 2. The descending
// branch therefore takes 2, 0, -2, -4 and the ascending one, starting again at the minimum field,
// -2, 0, 2, 4. A coercive field is the midpoint of the two fields around a sign change: -3 between
// -4 and -2, and 3 between 2 and 4.
TEST(HysteresisCommand, WorkedExampleOnThreeByThree) {
    TRun run("2", "-2", "4", 3);
    MakeWorkedExampleLattice(*run.State);
    ASSERT_EQ(run.Run(), "");
    const std::vector<std::string> expected = {
        // Descending: 2, 0, -2, -4, no spin reverses.
        "MaskEdit2 1    ", "MaskEdit1 2    ", "MaskEdit2 1    ", "MaskEdit1 0    ",
        "MaskEdit2 1    ", "MaskEdit1 -2   ", "MaskEdit2 1    ", "MaskEdit1 -4   ",
        // Ascending -2: all nine reverse; coercive field -3.
        "MaskEdit3 -1.5 ", "MaskEdit4 3    ", "MaskEdit2 -1   ", "MaskEdit1 -2   ",
        "MaskEdit2 -0.55", "MaskEdit1 0    ", "MaskEdit2 -0.33", "MaskEdit1 2    ",
        // Ascending 4: back to +1; coercive field 3, vertical shift 0.
        "MaskEdit3 1.5  ", "MaskEdit4 3    ", "MaskEdit5 0    ", "MaskEdit2 1    ",
        "MaskEdit1 4    ",
        // The end.
        "MaskEdit7 1    ", "MaskEdit8 0    ", "MaskEdit6 0    "};
    EXPECT_EQ(run.Writes(), expected);
    EXPECT_EQ(run.Window.Written[TReadout::Magnetization], 1.0L);
    EXPECT_EQ(run.State->CoerciveFieldUp, 3.0);
    EXPECT_EQ(run.State->MinMagnetization, -1.0);
    EXPECT_EQ(run.State->MaxMagnetization, 1.0);
    EXPECT_EQ(run.State->UpSpinCount, 9);
    EXPECT_EQ(run.State->DownSpinCount, 0);
    const std::vector<TRecordingWindow::TLoopPoint> points = {
        {2, 1}, {0, 1}, {-2, 1}, {-4, 1}, {-2, -1}, {0, -5.0 / 9}, {2, -1.0 / 3}, {4, 1}};
    EXPECT_EQ(run.Window.Points, points);
    // The field is left one step beyond the last one swept: 4 + 2 = 6.
    EXPECT_EQ(run.State->AppliedField, 6.0);
}

// On this lattice the magnetization does not change sign while descending, so nothing replaces the
// downward coercive field and the run uses the value it finds in the state.
TEST(HysteresisCommand, FormsTheShiftWithAnEarlierCoerciveFieldDown) {
    TRun run("2", "-2", "4", 3);
    MakeWorkedExampleLattice(*run.State);
    run.State->CoerciveFieldDown = -0.7;  // left by an earlier run
    ASSERT_EQ(run.Run(), "");
    const long double down = 0.7;  // the stored double, not the decimal
    // The downward field enters by its magnitude: the shift is (0.7 - 3) * -0.5 = 1.15 and the
    // coercivity 0.7 + 3 = 3.7, both compared in extended precision.
    EXPECT_EQ(run.Window.Written[TReadout::ExchangeBiasShift], (down - 3.0L) * -0.5L);
    EXPECT_EQ(run.Window.Written[TReadout::Coercivity], down + 3.0L);
    EXPECT_EQ(run.State->CoerciveFieldDown, -0.7);
}

// Repeated reads of the same box are pinned as well. The panel is cleared before the first read,
// so an input error leaves it empty.
TEST(HysteresisCommand, ReadsTheBoxesInOrderBeforeTheFrame) {
    TRun run("2", "-2", "4", 3);
    ASSERT_EQ(run.Run(), "");
    const std::vector<std::string> start(run.Window.Log.begin(), run.Window.Log.begin() + 8);
    const std::vector<std::string> expected = {
        "ClearPanel Shape4", "ReadReal Edit4",  "ReadInteger Edit5", "ReadInteger Edit6",
        "ReadReal Edit4",    "ReadReal Edit10", "DrawLoopFrame",     "ReadReal Edit4"};
    EXPECT_EQ(start, expected);
    EXPECT_EQ(run.Window.Count("SetProgressRange 0 100"), 1);
}

TEST(HysteresisCommand, DefaultInputsMakeOneHundredAndFiftyOneStepsEachWay) {
    TRun run("3", "-3", "300", 20);
    FillBlock(run.State->Exchange, 20, 1.0);
    FillBlock(run.State->Spin, 20, 1.0);
    ASSERT_EQ(run.Run(), "");
    const auto& points = run.Window.Points;
    ASSERT_EQ(points.size(), 302u);
    EXPECT_EQ(points[0].H, 3.0);
    EXPECT_EQ(Decimal(points[1].H), "2.96");
    EXPECT_EQ(Decimal(points[150].H), "-3.000000000000004");
    // The field is stepped by repeated subtraction, so the rounding of 0.04 adds up over 150
    // steps. The ascending branch begins again at the exact minimum, -3, and does not inherit the
    // error.
    EXPECT_EQ(points[151].H, -3.0);
    EXPECT_EQ(Decimal(points[301].H), "3.000000000000004");
    EXPECT_EQ(run.Window.Count("SetSweepProgress down"), 151);
    EXPECT_EQ(run.Window.Count("SetSweepProgress up"), 151);
}

TEST(HysteresisCommand, BothBoundsAreInclusive) {
    TRun run("2", "-2", "4", 2);
    ASSERT_EQ(run.Run(), "");
    std::vector<double> fields;
    for (const auto& point : run.Window.Points)
        fields.push_back(point.H);
    // Each branch goes one full step past its limit here, to -4 and to 4. With the default inputs
    // rounding carries the field just past -3, and no further step follows.
    EXPECT_EQ(fields, (std::vector<double>{2, 0, -2, -4, -2, 0, 2, 4}));
}

TEST(HysteresisCommand, NoStepsWhenTheStepIsNegativeOrTheLimitsAreCrossed) {
    for (const auto& [h0, hmin, steps] : {std::tuple{"3", "-3", "-300"}, {"-3", "3", "300"}}) {
        TRun run(h0, hmin, steps, 4);
        FillBlock(run.State->Spin, 4, 1.0);
        run.State->Spin(2, 2) = -1.0;
        ASSERT_EQ(run.Run(), "");
        EXPECT_TRUE(run.Window.Points.empty());
        // With no step made, the shares come from the spins as they were set: 15 of 16 up is
        // 0.9375 and 1 of 16 down is 0.0625, cut to the five characters of the box.
        EXPECT_EQ(run.Writes(), (std::vector<std::string>{"MaskEdit7 0.937", "MaskEdit8 0.062",
                                                          "MaskEdit6 1    "}));
        // The end of the run turns every spin of the lattice to +1, after the shares have been
        // formed.
        EXPECT_EQ(run.State->Spin(2, 2), 1.0);
    }
}

TEST(HysteresisCommand, ExactZeroMagnetizationIsNoSignChange) {
    // Two uncoupled sites reverse one step before the other two, so the magnetization
    // passes through exactly 0 on both branches.
    TRun run("2", "-2", "8", 2);
    FillBlock(run.State->Spin, 2, 1.0);
    run.State->RandomField(1, 1) = 0.5;
    run.State->RandomField(1, 2) = 0.5;
    run.State->RandomField(2, 1) = -0.5;
    run.State->RandomField(2, 2) = -0.5;
    // Marker values: a run that took either passage through zero for a sign change would overwrite
    // them. Neither 1 followed by 0 nor 0 followed by -1 is a pair of opposite signs.
    run.State->CoerciveFieldDown = 7.0;
    run.State->CoerciveFieldUp = 5.0;
    ASSERT_EQ(run.Run(), "");
    std::vector<double> magnetizations;
    for (const auto& point : run.Window.Points)
        magnetizations.push_back(point.M);
    EXPECT_EQ(magnetizations, (std::vector<double>{1, 1, 1, 0, -1, -1, -1, -1, -1, 0, 1, 1}));
    EXPECT_EQ(run.State->CoerciveFieldDown, 7.0);
    EXPECT_EQ(run.State->CoerciveFieldUp, 5.0);
    EXPECT_EQ(run.Window.Shown.count(TReadout::ExchangeBiasShift), 0u);
}

TEST(HysteresisCommand, BeforeAnyExchangeCommandEveryMagnetizationIsZero) {
    TRun run("3", "-3", "30", 5);
    ASSERT_EQ(run.Run(), "");
    ASSERT_FALSE(run.Window.Points.empty());
    for (const auto& point : run.Window.Points)
        EXPECT_EQ(point.M, 0.0);
    // A spin of 0 has no colour, so its cell is left unpainted.
    EXPECT_EQ(run.Window.CellPaints, 0);
    EXPECT_EQ(run.Window.Shown.count(TReadout::VerticalShift), 0u);  // never above 0.5
    EXPECT_EQ(run.Window.Shown[TReadout::UpFractionAtHmin], "0    ");
    EXPECT_EQ(run.Window.Shown[TReadout::OpenEnd], "1    ");
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 5; ++j)
            EXPECT_EQ(run.State->Spin(i, j), 1.0);
    }
    // Only the N x N block is set to +1 at the end; the site just outside it keeps its 0.
    EXPECT_EQ(run.State->Spin(6, 6), 0.0);
}

// The second run starts from the state the first one left, so this holds only if a run ends with
// the spins it needs at its start. Only the recordings are cleared in between.
TEST(HysteresisCommand, RepeatedRunsGiveTheSameResults) {
    auto state = FreshLattice();
    TRecordingWindow window;
    TUniformGenerator generator;
    window.SetText(TParameter::LatticeSize, "12");
    window.SetText(TParameter::DilutionLevel, "0.2");
    RunLeeCommand(*state, window, generator, 5);
    RunQrfCommand(*state, window, generator);
    std::vector<std::vector<std::string>> logs;
    std::vector<std::vector<TRecordingWindow::TLoopPoint>> points;
    for (int k = 0; k < 2; ++k) {
        window.Log.clear();
        window.Points.clear();
        RunHysteresisCommand(*state, window);
        logs.push_back(window.Log);
        points.push_back(window.Points);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(points[0], points[1]);
}

TEST(HysteresisCommand, StepErrorsStopBeforeTheFrame) {
    struct TCase {
        const char* H0;
        const char* Hmin;
        const char* Steps;
        const char* N;
        std::string Message;
    };
    // The step is formed before anything is drawn, and its failures differ: a nonzero range over 0
    // divides by zero, 0 / 0 is invalid, and 1E-320 over 2000000000 falls below the smallest
    // double and becomes 0, a step that would never reach the other limit.
    const std::vector<TCase> cases = {
        {"3", "-3", "0", "5", "Floating point division by zero"},
        {"0", "0", "0", "5", "Invalid floating point operation"},
        {"1E-320", "0", "2000000000", "5", ZeroFieldStepMessage},
        {"0", "1E-320", "2000000000", "5", ZeroFieldStepMessage},
        {"1E400", "0", "10", "5", "Floating point overflow"},
        {"x", "-3", "300", "5", "'x' is not a valid floating point value"},
        {"3", "-3", "300", "0", "'0' is not a valid lattice size: use 1 to 300"},
        {"3", "-3", "3.5", "5", "'3.5' is not a valid integer value"},
        {"3", "-3 -", "300", "5", "'-3 -' is not a valid floating point value"},
    };
    for (const TCase& c : cases) {
        TRun run(c.H0, c.Hmin, c.Steps, 1);
        // The size is replaced as text, because one of the cases needs a size the command refuses.
        run.Window.SetText(TParameter::LatticeSize, c.N);
        EXPECT_EQ(run.Run(), c.Message) << c.H0 << " " << c.Hmin << " " << c.Steps;
        EXPECT_EQ(run.Window.Count("DrawLoopFrame"), 0);
        EXPECT_EQ(run.Window.Count("ClearPanel Shape4"), 1);
    }
}

// Both limits zero: no step count helps, and the frame, which draws its field axis
// first, stops the run with its 0 / 0.
TEST(HysteresisCommand, ZeroLimitsStopAtTheFrame) {
    for (const char* steps : {"10", "-4", "2147483647"}) {
        // The step is 0 here too, whatever the count, yet the message is the frame's and not the
        // one for a zero step.
        TRun run("0", "-0", steps, 5);
        EXPECT_EQ(run.Run(), "Invalid floating point operation") << steps;
        EXPECT_EQ(run.Window.Count("DrawLoopFrame"), 1);
        EXPECT_EQ(run.Window.Count("PlotLoopPoint"), 0);
    }
}

TEST(HysteresisCommand, PaintsTheBranchPanelsWithTheSpins) {
    TRun run("2", "-2", "4", 3);
    MakeWorkedExampleLattice(*run.State);
    ASSERT_EQ(run.Run(), "");
    // Descending: all up. Ascending ends at H = 4 with all up again.
    EXPECT_EQ(run.Window.Cell(TMapPanel::HMin, 3, 3), TCellColour::Black);
    EXPECT_EQ(run.Window.Cell(TMapPanel::HMax, 1, 1), TCellColour::Black);
    // Eight fields with nine cells each, 72 paints. Painting only the cells that changed would
    // give fewer, so this number depends on every cell being painted at every field.
    EXPECT_EQ(run.Window.CellPaints, 8 * 9);
}

// The literal rule evaluates the whole exchange-field map at every visit.
void WholeMapRun(TLatticeState& s, TCommandPort& w) {
    // The map is formed anew at each visit, so it includes reversals made earlier in the same
    // sweep. That costs about N^4 site evaluations a sweep, which is why the lattices compared
    // below stay small.
    RunHysteresisSweep(s, w, [](TLatticeState& state, int i, int j, int n) {
        EvaluateExchangeField(state, n);
        return state.ExchangeField(i, j);
    });
}

TEST(HysteresisCommand, SingleSiteEvaluationMatchesTheWholeMap) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> field(-3.0, 3.0);
    // Constants whose sums need extended precision, and constants whose sums are exact.
    const std::vector<std::vector<double>> constantSets = {{1.0, 10.0, 0.3, -1.0, 1e-20, 2.5, 0.0},
                                                           {1.0, 10.0, -1.0, 2.5, 0.0, 0.125}};
    const char* ranges[][3] = {
        {"3", "-3", "40"}, {"2", "-5", "17"}, {"0.7", "-0.3", "9"}, {"5", "1", "12"}};
    for (const auto& constants : constantSets) {
        std::uniform_int_distribution<std::size_t> pick(0, constants.size() - 1);
        for (int n : {1, 2, 3, 4, 5, 7}) {
            for (const auto& range : ranges) {
                TRun fast(range[0], range[1], range[2], n);
                for (int i = 1; i <= n + 1; ++i) {
                    for (int j = 1; j <= n + 1; ++j) {
                        // The border sites up to n + 1 get random values too, so both runs must
                        // treat what lies there alike. The tiny constant makes the order of
                        // additions visible: (1e-20 + 1) - 1 gives 0, but (1 - 1) + 1e-20 keeps
                        // 1e-20.
                        fast.State->Exchange(i, j) = constants[pick(random)];
                        fast.State->RandomField(i, j) = field(random);
                        fast.State->Spin(i, j) = random() % 2 ? 1.0 : -1.0;
                    }
                }
                // The state is copied before either run, since a run changes the spins and local
                // fields it starts from.
                TRun literal(range[0], range[1], range[2], n);
                *literal.State = *fast.State;
                ASSERT_EQ(fast.Run(), "");
                ASSERT_EQ(ErrorOf([&] { WholeMapRun(*literal.State, literal.Window); }), "");
                EXPECT_EQ(fast.Window.Log, literal.Window.Log) << "N = " << n;
                EXPECT_EQ(fast.Window.Points, literal.Window.Points) << "N = " << n;
                EXPECT_EQ(fast.Window.Written, literal.Window.Written) << "N = " << n;
                // These compare the whole arrays, border included, and exactly: a difference in
                // the last bit of one sum is a failure.
                EXPECT_EQ(fast.State->LocalField.Values, literal.State->LocalField.Values);
                EXPECT_EQ(fast.State->PrevLocalField.Values, literal.State->PrevLocalField.Values);
                EXPECT_EQ(fast.State->Spin.Values, literal.State->Spin.Values);
                EXPECT_EQ(fast.Window.Cells, literal.Window.Cells);
            }
        }
    }
}

}  // namespace

namespace {

TEST(HysteresisCommand, PlotFailuresStopTheRunWhereTheyArise) {
    // The frame's divisions fail before the initial pass.
    for (const auto& [h0, hmin] : {std::pair{"-0.5", "-3"}, {"3", "0.5"}}) {
        TRun run(h0, hmin, "300", 3);
        MakeWorkedExampleLattice(*run.State);
        // A marker that the initial pass would overwrite; finding it unchanged shows that the
        // frame stopped the run first.
        run.State->LocalField(1, 1) = 42.0;
        EXPECT_EQ(run.Run(), "Floating point division by zero");
        EXPECT_EQ(run.State->LocalField(1, 1), 42.0);
    }
    // H0 + abs(Hmin) = 0: the first progress update divides by zero after one point.
    TRun run("-2", "-2", "10", 3);
    MakeWorkedExampleLattice(*run.State);
    EXPECT_EQ(run.Run(), "Floating point division by zero");
    // The point is plotted and the field written before the progress is updated, so both remain
    // from the step that failed.
    EXPECT_EQ(run.Window.Points.size(), 1u);
    EXPECT_EQ(run.Window.Count("WriteResult MaskEdit1 -2   "), 1);
}

TEST(HysteresisCommand, ProgressRunsFromZeroToOneHundred) {
    TRun run("3", "-3", "300", 2);
    ASSERT_EQ(run.Run(), "");
    const auto& progress = run.Window.ProgressValues;
    ASSERT_EQ(progress.size(), 302u);
    EXPECT_EQ(progress[0], 0);
    EXPECT_EQ(progress[1], 1);
    EXPECT_EQ(progress[150], 50);
    // The descending branch fills the first half and the ascending one the second. The value 50
    // comes twice, at the end of one branch and the start of the other.
    EXPECT_EQ(progress[151], 50);
    EXPECT_EQ(progress[152], 51);
    EXPECT_EQ(progress[301], 100);
}

}  // namespace

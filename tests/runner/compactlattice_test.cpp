// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "checkedarith.h"
#include "commands.h"
#include "compactcommands.h"
#include "compactrealization.h"
#include "hysteresisengines.h"
#include "latticestate.h"
#include "randomcases.h"
#include "realization.h"
#include "recordingwindow.h"

// The differential test of the runner's compact lattice: on random parameters of every
// size class and the extremes of dilution, enhancement and random fields, the three
// commands on the compact lattice must make the window command code's calls, in its
// order, with its values, its cell paints, its maps and its errors, and a realization on
// it must give the window realization's figures, loop points and whole-lattice maps.

namespace {

// The texts of one case, in ParameterOptions order, and the seed.
struct TCompactCase {
    std::array<std::string, ParameterCount> Texts;
    std::uint32_t Seed = 0;
    long FailAtProgress = -1;  // the window fails at this progress call

    std::string Describe() const {
        std::ostringstream text;
        for (const std::string& t : Texts) {
            text << "'" << t << "' ";
        }
        text << "seed " << Seed << " fail at progress " << FailAtProgress;
        return text.str();
    }
};

class TCaseMaker : TRandomPicks<std::mt19937> {
public:
    explicit TCaseMaker(int index) : TRandomPicks(0xc0ac7000u + static_cast<unsigned>(index)) {}

    TCompactCase Make() {
        TCompactCase c;
        const int size = PickSize();
        static const char* enhancements[] = {"10", "1", "0", "-0", "-3", "0.25", "1e299", "1e-300"};
        static const char* dilutions[] = {"0", "1", "-1", "0.5", "0.04", "1.5", "0.96"};
        static const char* deviations[] = {"0", "2", "1e-17", "0.5", "3", "1e280", "-1.5"};
        static const char* highs[] = {"3", "2", "1", "0.5", "0", "-1", "2.5", "1e-300"};
        static const char* lows[] = {"-3", "-2", "-1", "0", "1", "-1.25", "-5"};
        const int steps = size > 60 ? 1 + Below(30) : Below(100) - 8;
        c.Texts = {std::to_string(size),
                   OneOf(enhancements),
                   OneOf(dilutions),
                   OneOf(deviations),
                   OneOf(highs),
                   OneOf(lows),
                   std::to_string(steps == 0 ? 2 : steps)};
        c.Seed = static_cast<std::uint32_t>(Random());
        if (Below(100) < 15) {
            c.FailAtProgress = Below(2 * std::abs(steps) + 6);
        }
        return c;
    }

private:
    // Each class of the boundary rule: 2 (every site a copy), 3 (one interior site),
    // small, around the 70 painted sites, and beyond.
    int PickSize() {
        const int r = Below(100);
        return r < 15   ? 2 + Below(2)
               : r < 60 ? 4 + Below(12)
               : r < 90 ? 16 + Below(40)
                        : 66 + Below(20);
    }
};

// A recording window that also keeps, in order, every value written with all its bits,
// every whole-map colour and the spins handed over at each branch end.
class TFullRecordingWindow : public TRecordingWindow {
public:
    std::vector<std::string> Values;
    long FailAtProgress = -1;
    bool LogSweepCells = true;  // cell paints of the spin panels in the log

    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override {
        const bool spins = panel == TMapPanel::HMin || panel == TMapPanel::HMax;
        LogCells = !spins || LogSweepCells;
        TRecordingWindow::PaintCell(panel, i, j, colour);
    }

    void WriteResult(TReadout box, long double value) override {
        Values.push_back(Name(box) + " " + Bits(value));
        TRecordingWindow::WriteResult(box, value);
    }
    void MapCell(TMapPanel panel, int i, int j, int n, TCellColour colour) override {
        Values.push_back("map " + std::to_string(static_cast<int>(panel)) + " " +
                         std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(n) +
                         " " + std::to_string(static_cast<int>(colour)));
    }
    void BranchEnded(TSweepBranch branch, const TSiteMap& spins, int n) override {
        std::string text = branch == TSweepBranch::Descending ? "ends down " : "ends up ";
        for (int i = 1; i <= n; ++i) {
            for (int j = 1; j <= n; ++j) {
                text += spins(i, j) == 1.0 ? '+' : spins(i, j) == -1.0 ? '-' : '?';
            }
        }
        Values.push_back(text);
    }
    void PlotLoopPoint(double h, double m) override {
        Values.push_back("point " + Bits(h) + " " + Bits(m));
        TRecordingWindow::PlotLoopPoint(h, m);
    }
    void SetSweepProgress(TSweepBranch branch, double h) override {
        if (FailAtProgress-- == 0) {
            throw CommandError("stopped at the progress bar");
        }
        TRecordingWindow::SetSweepProgress(branch, h);
    }

private:
    static std::string Bits(long double value) {
        unsigned char bytes[10];
        std::memcpy(bytes, &value, 10);
        std::string text;
        for (unsigned char b : bytes) {
            text += std::to_string(b) + ".";
        }
        return text;
    }
};

void Prepare(TFullRecordingWindow& window, const TCompactCase& c, bool logSweepCells) {
    window.LogCells = true;
    window.LogSweepCells = logSweepCells;
    window.FailAtProgress = c.FailAtProgress;
    for (int k = 0; k < ParameterCount; ++k) {
        window.SetText(ParameterOptions[k].Parameter, c.Texts[k]);
    }
}

TRunParameters ParametersOf(const TCompactCase& c) {
    TRunParameters parameters;
    parameters.Texts = c.Texts;
    try {
        ConvertAndCheck(parameters);
    } catch (const TInputError&) {
        parameters.Size = std::atoi(c.Texts[0].c_str());
    }
    return parameters;
}

void ExpectSameMaps(const TWholeMaps& compact, const TWholeMaps& window) {
    for (TMapPanel panel : {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin, TMapPanel::HMax}) {
        EXPECT_EQ(compact.Map(panel).Size, window.Map(panel).Size);
        EXPECT_EQ(compact.Map(panel).Cells, window.Map(panel).Cells)
            << "panel " << static_cast<int>(panel);
    }
}

}  // namespace

// Every call of the three commands against the window's lattice swept by the visiting
// engine, the reference: with cell paints for the compact visiting sweep, and for the
// event-driven one, which paints the corner after each step, without them but with the
// cells they leave.
TEST(CompactLattice, MakesTheWindowCommandsCallsWithTheirValues) {
    const int cases = DifferentialCaseCount(300, 50);
    int compared = 0;
    for (int index = 0; index < cases; ++index) {
        const TCompactCase c = TCaseMaker(index).Make();
        const TRunParameters parameters = ParametersOf(c);
        if (!CompactLatticeFits(parameters)) {
            continue;
        }
        ++compared;
        const int capacity = CapacityForLattice(parameters.Size);

        TFullRecordingWindow window;
        Prepare(window, c, true);
        TLatticeState state(capacity);
        TUniformGenerator generator;
        const std::string windowError = ErrorOf([&] {
            RunLeeCommand(state, window, generator, c.Seed);
            RunQrfCommand(state, window, generator);
            RunHysteresisCommandWith(TEngineChoice::Visiting, state, window);
        });
        std::vector<std::string> callsButCells;
        for (const std::string& call : window.Log) {
            if (call.rfind("PaintCell HM", 0) != 0) {  // the spin panels' cells
                callsButCells.push_back(call);
            }
        }

        // The event-driven sweep step by step, and in bands of a few rows with a few
        // steps under way (one band, or many, however small the lattice).
        const std::pair<TEngineChoice, TEventBands> sweeps[] = {
            {TEngineChoice::Visiting, {}},
            {TEngineChoice::EventDriven, {}},
            {TEngineChoice::EventDriven, {2, 3}},
            {TEngineChoice::EventDriven, {3, 8}},
        };
        for (const auto& [engine, bands] : sweeps) {
            const bool visiting = engine == TEngineChoice::Visiting;
            TFullRecordingWindow compactWindow;
            Prepare(compactWindow, c, visiting);
            TCompactLattice lattice;
            TUniformGenerator compactGenerator;
            const std::string compactError = ErrorOf([&] {
                RunCompactLeeCommand(lattice, compactWindow, compactGenerator, c.Seed, capacity);
                RunCompactQrfCommand(lattice, compactWindow, compactGenerator);
                RunCompactHysteresisCommand(lattice, compactWindow, capacity, engine, bands);
            });

            SCOPED_TRACE(c.Describe() + (visiting ? ", visiting" : ", event-driven") +
                         (bands.Rows != 0 ? " in bands of " + std::to_string(bands.Rows) +
                                                " rows, " + std::to_string(bands.Steps) + " steps"
                                          : ""));
            ASSERT_EQ(compactError, windowError);
            ASSERT_EQ(compactWindow.Log, visiting ? window.Log : callsButCells);
            ASSERT_EQ(compactWindow.Values, window.Values);
            EXPECT_EQ(compactWindow.ProgressValues, window.ProgressValues);
            EXPECT_EQ(compactWindow.Cells, window.Cells);
        }
    }
    // The table must reach the compact lattice for most of its cases.
    EXPECT_GT(compared, cases / 2);
}

// A lattice keeps the event-driven sweep's schedule and sets from one run to the next of
// the same size; a run on it must make the calls of a run on a fresh lattice, whatever
// the run before left behind (stopped half way, in bands or step by step).
TEST(CompactLattice, RunsOnAUsedLatticeAsOnAFreshOne) {
    const int cases = DifferentialCaseCount(60, 15);
    for (int index = 0; index < cases; ++index) {
        const TCompactCase c = TCaseMaker(2000 + index).Make();
        if (!CompactLatticeFits(ParametersOf(c))) {
            continue;
        }
        const int capacity = CapacityForLattice(ParametersOf(c).Size);
        const auto run = [&](TCompactLattice& lattice, TFullRecordingWindow& window,
                             TEventBands bands) {
            TUniformGenerator generator;
            return ErrorOf([&] {
                RunCompactLeeCommand(lattice, window, generator, c.Seed, capacity);
                RunCompactQrfCommand(lattice, window, generator);
                RunCompactHysteresisCommand(lattice, window, capacity, TEngineChoice::EventDriven,
                                            bands);
            });
        };
        const TEventBands before = index % 2 == 0 ? TEventBands{2, 3} : TEventBands{};
        const TEventBands now = index % 3 == 0 ? TEventBands{} : TEventBands{3, 5};
        SCOPED_TRACE(c.Describe());
        TCompactLattice used;
        TFullRecordingWindow first;
        Prepare(first, c, false);
        run(used, first, before);
        TFullRecordingWindow again;
        Prepare(again, c, false);
        const std::string usedError = run(used, again, now);
        TCompactLattice fresh;
        TFullRecordingWindow reference;
        Prepare(reference, c, false);
        ASSERT_EQ(usedError, run(fresh, reference, now));
        ASSERT_EQ(again.Log, reference.Log);
        EXPECT_EQ(again.Values, reference.Values);
        EXPECT_EQ(again.Cells, reference.Cells);
    }
}

// A realization on the compact lattice against the window's realization, whose engine the
// program chooses: figures, loop points, the maps of realization 0, and errors.
TEST(CompactLattice, RealizationEqualsTheWindowRealization) {
    const int cases = DifferentialCaseCount(250, 40);
    for (int index = 0; index < cases; ++index) {
        TCompactCase c = TCaseMaker(1000 + index).Make();
        const TRunParameters parameters = ParametersOf(c);
        if (!CompactLatticeFits(parameters)) {
            continue;
        }
        const bool keepMaps = index % 2 == 0;
        SCOPED_TRACE(c.Describe());
        std::optional<TRealizationResult> window;
        std::optional<TRealizationResult> compact;
        const std::string windowError =
            ErrorOf([&] { window = RunWindowRealization(parameters, c.Seed, keepMaps, nullptr); });
        const std::string compactError = ErrorOf(
            [&] { compact = RunCompactRealization(parameters, c.Seed, keepMaps, nullptr); });
        ASSERT_EQ(compactError, windowError);
        ASSERT_EQ(compact.has_value(), window.has_value());
        if (!window) {
            continue;
        }
        EXPECT_EQ(compact->Figures, window->Figures);
        EXPECT_EQ(compact->Down, window->Down);
        EXPECT_EQ(compact->Up, window->Up);
        ExpectSameMaps(compact->Maps, window->Maps);
    }
}

// Where the compact lattice could meet a floating-point error, a lattice it does not hold
// or a text that does not convert, the window's lattice runs the realization.
TEST(CompactLattice, LeavesToTheWindowWhatItCannotBeSureOf) {
    const struct {
        std::array<std::string, ParameterCount> Texts;
        bool Fits;
    } cases[] = {
        {{"20", "10", "0.04", "2", "3", "-3", "300"}, true},
        {{"2", "10", "0.5", "2", "3", "-3", "30"}, true},
        {{"1", "10", "0.5", "2", "3", "-3", "30"}, false},              // reads sites outside
        {{"20", "1e300", "0.5", "2", "3", "-3", "30"}, false},          // sums may overflow
        {{"20", "10", "0.5", "1e295", "3", "-3", "30"}, false},         // random fields may
        {{"20", "10", "0.5", "2", "1e300", "-3", "30"}, false},         // so may local fields
        {{"20", "10", "0.5", "2", "1e-300", "-1e-300", "1e9"}, false},  // not an integer
        {{"20", "ten", "0.5", "2", "3", "-3", "30"}, false},            // does not convert
        {{"20", "10", "0.5", "2", "3", "-3", "0"}, false},              // no field step
    };
    for (const auto& c : cases) {
        TCompactCase compactCase;
        compactCase.Texts = c.Texts;
        EXPECT_EQ(CompactLatticeFits(ParametersOf(compactCase)), c.Fits) << compactCase.Describe();
    }
}

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "checkedarith.h"
#include "commands.h"
#include "enginechoice.h"
#include "hysteresisengines.h"
#include "randomcases.h"
#include "recordingwindow.h"
#include "tracingwindow.h"

// The differential test of the two sweep engines: the event-driven engine must give
// every result of the visiting engine bit for bit. Each case prepares a random lattice
// (fixed seeds), runs "Run" on a copy with each engine and compares everything a run
// shows or leaves: the error, every window call and written value, the loop points
// and progress values, the spin map and the pixels of both spin panels after every
// field step, the spins at each branch end, every map entry (the capacity's whole
// square, so also what lies outside the lattice) and every scalar of the state.

namespace {

// One run to compare: the lattice size, the sweep texts exactly as they go into the window's
// fields, and the failure to inject. The fields stay strings so that both engines go through the
// same reading of the parameters. A negative FailAtCall means that no failure is planned.
struct TCase {
    int Index = 0;
    int N = 1;
    std::string H0;
    std::string Hmin;
    std::string Steps;
    std::string Lattice;  // how the lattice was prepared, for the failure message
    long FailAtCall = -1;
    TTracingWindow::TFailure Failure = TTracingWindow::TFailure::None;

    // Gives all that is needed to recognise and repeat a failing case. The index alone fixes the
    // random sequence; the other values save rebuilding the lattice just to see what kind of case
    // it was.
    std::string Describe() const {
        std::ostringstream text;
        text << "case " << Index << ": N = " << N << ", H0 " << H0 << ", Hmin " << Hmin
             << ", steps " << Steps << ", " << Lattice;
        if (FailAtCall >= 0) {
            text << ", window fails at call " << FailAtCall;
        }
        return text.str();
    }
};

// Builds one random lattice together with the run to do on it. Make fills Case while it builds the
// state, so Case is complete only after Make has returned. The draws come from one sequence, so
// adding, removing or reordering a draw changes everything drawn after it in that case.
class TCaseMaker : TRandomPicks<std::mt19937_64> {
public:
    // The seed depends on nothing but the index, so a case can be repeated alone, without running
    // those before it.
    explicit TCaseMaker(int index) : TRandomPicks(0x5eed0000ULL + static_cast<unsigned>(index)) {
        Case.Index = index;
    }

    // The order matters: Prepare fills the maps and assigns Case.Lattice, the huge constants then
    // go over its values, and PickFields must set Case.Steps before the failing call is drawn from
    // it.
    std::unique_ptr<TLatticeState> Make() {
        Case.N = PickSize();
        // Half of the cases get the capacity that goes with the size, the rest only one to three
        // sites more than N, so the unused margin around the lattice varies.
        const int capacity = Chance(50) ? CapacityForLattice(Case.N) : Case.N + 1 + Below(3);
        auto state = std::make_unique<TLatticeState>(capacity);
        Prepare(*state, capacity);
        PickFields();
        if (Chance(2)) {
            // Sums that may overflow: the visiting engine must sweep such a run.
            state->Exchange(1 + Below(Case.N), 1 + Below(Case.N)) = Chance(50) ? 1e300 : 1e308;
            // This may hit the same site as the line above and replace its value. Otherwise two
            // constants of 1e308 can add up to 2e308, beyond the largest double of about 1.8e308,
            // while 1e300 beside 1e308 does not overflow.
            state->Exchange(1 + Below(Case.N), 1 + Below(Case.N)) = 1e308;
            Case.Lattice += ", huge constants";
        }
        if (Chance(15)) {
            // The range grows with the number of steps, so that failures fall early as well as
            // deep into long runs: "100" steps give a call from 0 to 631, as 8 + 6 * 104 = 632.
            // The absolute value keeps the range positive for negative step counts.
            Case.FailAtCall = Below(8 + 6 * (std::abs(std::atoi(Case.Steps.c_str())) + 4));
            Case.Failure = Chance(50) ? TTracingWindow::TFailure::CommandError
                                      : TTracingWindow::TFailure::StopRequest;
        }
        return state;
    }

    TCase Case;

private:
    // Sizes lean to the small: 40% are 1 to 4, 30% are 5 to 12, 20% are 13 to 30 and 10% are 31 to
    // 50.
    int PickSize() {
        const int r = Below(100);
        return r < 40   ? 1 + Below(4)
               : r < 70 ? 5 + Below(8)
               : r < 90 ? 13 + Below(18)
                        : 31 + Below(20);
    }

    // Exchange constants of the set; a mode per lattice.
    double Constant(int mode, double dilution) {
        // Zero appears with both signs because a result can carry the sign of a zero, and the
        // comparison is meant to be exact to the bit.
        static const double set[] = {1.0, 2.0, 0.5, -1.0, 0.0, -0.0, 3.0, 0.25};
        if (mode == 0) {
            return 1.0;
        }
        // Dilution is the chance that a site draws from the set instead of taking 1.0. The set
        // holds 1.0 too, so slightly fewer sites than that really differ.
        if (mode == 1) {
            return std::uniform_real_distribution<double>(0, 1)(Random) < dilution ? OneOf(set)
                                                                                   : 1.0;
        }
        return OneOf(set);
    }

    // Modes 0 and 1 ignore the deviation; mode 2 uses it for about half of its values and mode 3
    // for all of them.
    double RandomFieldValue(int mode, double deviation) {
        switch (mode) {
            case 0:  // SD 0
                return 0.0;
            case 1:  // exact halves and quarters: exact zero local fields
                // Gives -3 to 3 in steps of 0.25. All of these are exact in binary, so sums with
                // simple constants and fields can cancel to exactly zero.
                return (Below(25) - 12) / 4.0;
            case 2: {  // tiny deviations
                // Beside a term of size 1 these vanish in rounding, since 1.0 + 0x1p-60 is 1.0
                // again, but where the larger terms cancel they alone decide the sign. That makes
                // the order of additions visible. 5e-324 is the smallest positive double.
                static const double tiny[] = {0x1p-60, -0x1p-60, 0x1p-70, -0x1p-70, 1e-300,
                                              -1e-300, 5e-324,   -5e-324, 0.0};
                return Chance(50) ? OneOf(tiny)
                                  : std::normal_distribution<double>(0, deviation)(Random);
            }
            default:  // a normal spread
                return std::normal_distribution<double>(0, deviation)(Random);
        }
    }

    // Fills the whole capacity with leftovers first and then writes the prepared block over them,
    // so the order of the two parts must stay. Both engines later start from copies of this one
    // state, so any stray read or write outside the lattice can show up as a difference.
    void Prepare(TLatticeState& s, int capacity) {
        const int constantMode = Below(3);
        // Between 4% and 54% of the sites are diluted when the constants are in mode 1.
        const double dilution = 0.04 + 0.5 * std::uniform_real_distribution<double>(0, 1)(Random);
        const int randomMode = Below(4);
        static const double deviations[] = {1e-9, 1e-14, 1e-17, 0.5, 1.0, 2.0, 3.0};
        // Mode 2 is about tiny fields, so its spread is scaled down as well: 3.0 becomes 3e-6 and
        // 1e-9 becomes 1e-15.
        const double deviation = randomMode == 2 ? OneOf(deviations) / 1e6 : OneOf(deviations);
        // One draw picks the history of the lattice: 0 to 9 is a state before any exchange
        // command, 10 to 19 one prepared at a random size, 20 to 34 random spins, and 35 to 99 all
        // spins up at this run's size.
        const int kind = Below(100);
        // The size the lattice was prepared at: this run's, or another.
        const int preparedAt = kind < 20 ? 1 + Below(capacity) : Case.N;
        std::ostringstream text;
        text << "constants mode " << constantMode << ", random fields mode " << randomMode
             << " (deviation " << deviation << ")";
        // What lies outside the prepared block: left by earlier commands of other sizes.
        for (int i = 1; i <= capacity; ++i) {
            for (int j = 1; j <= capacity; ++j) {
                // Mode 2 draws from the set without looking at the dilution, hence the 0.
                s.Exchange(i, j) = Chance(70) ? 0.0 : Constant(2, 0);
                s.Spin(i, j) = Chance(70) ? 0.0 : (Chance(50) ? 1.0 : -1.0);
                s.RandomField(i, j) = Chance(70) ? 0.0 : RandomFieldValue(1, 1);
                // The three field maps never start out cleared, so an engine that relies on an old
                // entry being zero gives itself away.
                s.PrevLocalField(i, j) = RandomFieldValue(3, 3);
                s.LocalField(i, j) = RandomFieldValue(3, 3);
                s.ExchangeField(i, j) = RandomFieldValue(3, 3);
            }
        }
        if (kind < 10) {
            // Before any exchange command: spins and constants 0.
            text << ", before any LEE";
            // Goes to the capacity and not to N, because the fill above has already put constants
            // and spins everywhere. The field maps keep their random contents.
            for (int i = 1; i <= capacity; ++i) {
                for (int j = 1; j <= capacity; ++j) {
                    s.Exchange(i, j) = 0.0;
                    s.Spin(i, j) = 0.0;
                    s.RandomField(i, j) =
                        Chance(50) ? 0.0 : RandomFieldValue(randomMode, deviation);
                }
            }
        } else if (kind < 35 && kind >= 20) {
            // Spins as an interrupted run leaves them, now and then a signed zero.
            text << ", random spins";
            for (int i = 1; i <= Case.N; ++i) {
                for (int j = 1; j <= Case.N; ++j) {
                    s.Exchange(i, j) = Constant(constantMode, dilution);
                    s.RandomField(i, j) = RandomFieldValue(randomMode, deviation);
                    // About 3% of the spins become a zero of either sign; the others are +1 or -1
                    // with equal chance.
                    s.Spin(i, j) = Chance(3) ? (Chance(50) ? 0.0 : -0.0) : Chance(50) ? 1.0 : -1.0;
                }
            }
        } else {
            // The random size can come out equal to N, and then the lattice is an ordinary one and
            // needs no remark.
            if (preparedAt != Case.N) {
                text << ", prepared at N = " << preparedAt;
            }
            // With preparedAt below N the run also covers sites that still hold the fill: at N =
            // 10 prepared at 6, rows and columns 7 to 10 have mostly zero spins. Above N, the
            // prepared block reaches past the lattice.
            for (int i = 1; i <= preparedAt; ++i) {
                for (int j = 1; j <= preparedAt; ++j) {
                    s.Exchange(i, j) = Constant(constantMode, dilution);
                    s.RandomField(i, j) = RandomFieldValue(randomMode, deviation);
                    s.Spin(i, j) = 1.0;
                }
            }
        }
        // Nonzero values stand for the results of an earlier run, so the engines must also agree
        // on whether these are replaced or kept.
        s.CoerciveFieldDown = Chance(50) ? 0.0 : -0.7;
        s.CoerciveFieldUp = Chance(50) ? 0.0 : 1.3;
        // Lies outside every field range that PickFields can produce, so a leftover value is easy
        // to tell from a swept one.
        s.AppliedField = 42.0;
        Case.Lattice = text.str();
    }

    // Chooses the three texts of the sweep. H0 is not forced above Hmin: "-1" with "1" is
    // possible, and the engines must agree on what such a run does.
    void PickFields() {
        static const char* highs[] = {"3", "2", "1", "0.5", "4", "2.5", "0", "-1", "1.75", "5"};
        static const char* lows[] = {"-3", "-2", "-1", "-0.5", "0", "1", "-4.5", "-1.25", "-5"};
        const int r = Below(100);
        if (r < 12) {
            // Fields that land on multiples of 1/2^k: exact zero local fields.
            static const char* limits[] = {"1", "2", "4", "3"};
            static const char* counts[] = {"4", "8", "16", "32", "64", "128", "256", "512"};
            // A whole range of 2 * limit divided by a power of two stays exact, for example 6 / 64
            // = 0.09375, so repeated steps gather no rounding error.
            const char* limit = OneOf(limits);
            Case.H0 = limit;
            Case.Hmin = std::string("-") + limit;
            Case.Steps = OneOf(counts);
            return;
        }
        if (r < 14) {
            // H0 + |Hmin| = 0: the first progress update divides by zero.
            Case.H0 = "-2";
            Case.Hmin = "-2";
            Case.Steps = std::to_string(1 + Below(50));
            return;
        }
        // One in five is a value with two decimals from -1.00 to 4.99; the next line mirrors it
        // with -4.99 to 1.00.
        Case.H0 = Chance(80) ? OneOf(highs) : std::to_string(Below(600) / 100.0 - 1.0);
        Case.Hmin = Chance(80) ? OneOf(lows) : std::to_string(-Below(600) / 100.0 + 1.0);
        const int s = Below(100);
        // 30% of the counts are 1 to 20, 30% are 21 to 120, 33% are 121 to 1000, and the last 7%
        // are negative, from -1 to -300.
        const int steps = s < 30   ? 1 + Below(20)
                          : s < 60 ? 21 + Below(100)
                          : s < 93 ? 121 + Below(880)
                                   : -(1 + Below(300));
        Case.Steps = std::to_string(steps);
    }
};

// All that one run leaves behind. State and window are held by pointer, so moving an outcome does
// not move the state that the window was constructed on, and the window, declared later, is
// destroyed first.
struct TOutcome {
    std::unique_ptr<TLatticeState> State;
    std::unique_ptr<TTracingWindow> Window;
    std::string Error;
    // The engine that really swept, which can differ from the one asked for. It keeps this default
    // when a run ends before an engine is reported.
    TSweepEngine Engine = TSweepEngine::Visiting;
};

// Runs on its own copy of the prepared state, so the same lattice can be given to several runs. A
// failed run still returns its state and window as they were at the failure, and these are
// compared like those of a finished one.
TOutcome RunCase(TEngineChoice choice, const TLatticeState& prepared, const TCase& c) {
    TOutcome outcome;
    outcome.State = std::make_unique<TLatticeState>(prepared);
    outcome.Window = std::make_unique<TTracingWindow>(*outcome.State, c.N);
    TTracingWindow& window = *outcome.Window;
    window.SetText(TParameter::InitialField, c.H0);
    window.SetText(TParameter::MinimumField, c.Hmin);
    window.SetText(TParameter::FieldSteps, c.Steps);
    window.SetText(TParameter::LatticeSize, std::to_string(c.N));
    window.FailAtCall = c.FailAtCall;
    window.Failure = c.Failure;
    try {
        RunHysteresisCommandWith(choice, *outcome.State, window, &outcome.Engine);
    } catch (const CommandError& error) {
        // An empty Error means that the run finished. Exceptions of other types are not caught
        // here and fail the test.
        outcome.Error = error.what();
    } catch (const TTracingWindow::TStopRequest&) {
        outcome.Error = "(stop request)";
    }
    return outcome;
}

// Compares digests rather than values with ==, which would take 0.0 and -0.0 as equal and a NaN as
// different from itself.
bool SameMap(const TSiteMap& a, const TSiteMap& b) {
    return a.Capacity == b.Capacity && DigestDoubles(a.Values.data(), a.Values.size()) ==
                                           DigestDoubles(b.Values.data(), b.Values.size());
}

// The first difference between two outcomes, "" when there is none.
std::string Difference(const TOutcome& a, const TOutcome& b) {
    // The checks go from the course of the run to its final state, so the message names the
    // earliest sign of a divergence instead of one of its later effects.
    const TLatticeState& s = *a.State;
    const TLatticeState& t = *b.State;
    const TTracingWindow& v = *a.Window;
    const TTracingWindow& w = *b.Window;
    if (a.Error != b.Error) {
        return "error '" + a.Error + "' against '" + b.Error + "'";
    }
    // Only the steps that both runs have are compared here. The count follows after the loop, so
    // when one run is shorter because it went wrong earlier, the step where it went wrong is
    // reported.
    for (std::size_t k = 0; k < v.Steps.size() && k < w.Steps.size(); ++k) {
        const std::string step = " after step " + std::to_string(k);
        if (v.Steps[k].Calls != w.Steps[k].Calls) {
            return "window calls up to step " + std::to_string(k);
        }
        if (v.Steps[k].Spins != w.Steps[k].Spins) {
            return "spins" + step;
        }
        if (v.Steps[k].HMinPixels != w.Steps[k].HMinPixels) {
            return "H_min panel's pixels" + step;
        }
        if (v.Steps[k].HMaxPixels != w.Steps[k].HMaxPixels) {
            return "H_max panel's pixels" + step;
        }
    }
    if (v.Steps.size() != w.Steps.size()) {
        return "number of steps";
    }
    // Covers the whole run, including calls made after the last recorded step.
    if (v.CallDigest != w.CallDigest || v.Calls != w.Calls) {
        return "window calls";
    }
    if (v.BranchEnds != w.BranchEnds) {
        return "spins at a branch end";
    }
    // Member pointers let one loop compare the same map of both states and name it. A map added to
    // the state goes unchecked until it is listed here.
    const std::pair<const TSiteMap TLatticeState::*, const char*> maps[] = {
        {&TLatticeState::Spin, "Spin"},
        {&TLatticeState::RandomField, "RandomField"},
        {&TLatticeState::ExchangeEnergy, "ExchangeEnergy"},
        {&TLatticeState::ExchangeField, "ExchangeField"},
        {&TLatticeState::Exchange, "Exchange"},
        {&TLatticeState::PrevLocalField, "PrevLocalField"},
        {&TLatticeState::LocalField, "LocalField"},
    };
    for (const auto& [map, name] : maps) {
        if (!SameMap(s.*map, t.*map)) {
            return std::string("map ") + name;
        }
    }
    // As with the maps, doubles are compared by digest; the integer counts below can use plain
    // comparison.
    const double TLatticeState::*scalars[] = {
        &TLatticeState::AppliedField,      &TLatticeState::MinMagnetization,
        &TLatticeState::MaxMagnetization,  &TLatticeState::PrevMagnetizationDown,
        &TLatticeState::CoerciveFieldDown, &TLatticeState::PrevMagnetizationUp,
        &TLatticeState::CoerciveFieldUp,
    };
    for (const auto scalar : scalars) {
        if (DigestDoubles(&(s.*scalar), 1) != DigestDoubles(&(t.*scalar), 1)) {
            return "a scalar of the state";
        }
    }
    if (s.LatticeSize != t.LatticeSize || s.EnhancedCount != t.EnhancedCount ||
        s.UpSpinCount != t.UpSpinCount || s.DownSpinCount != t.DownSpinCount) {
        return "a count of the state";
    }
    return "";
}

// Prepares each case once and runs it with both engines. The visiting engine is the reference, so
// the test first makes sure that it was the one that ran.
TEST(SweepEngines, EventDrivenMatchesVisitingBitForBit) {
    const int cases = DifferentialCaseCount(2500, 1200);
    int eventDriven = 0;
    int stepsSwept = 0;
    int failures = 0;
    for (int index = 0; index < cases; ++index) {
        TCaseMaker maker(index);
        const std::unique_ptr<TLatticeState> prepared = maker.Make();
        const TOutcome visiting = RunCase(TEngineChoice::Visiting, *prepared, maker.Case);
        const TOutcome event = RunCase(TEngineChoice::EventDriven, *prepared, maker.Case);
        // Asking for the event-driven engine does not guarantee it, as a run may be left to the
        // visiting engine. Without this count the test could pass by comparing the visiting engine
        // with itself.
        eventDriven += event.Engine == TSweepEngine::EventDriven ? 1 : 0;
        stepsSwept += static_cast<int>(visiting.Window->Steps.size());
        ASSERT_EQ(visiting.Engine, TSweepEngine::Visiting);
        const std::string difference = Difference(visiting, event);
        if (!difference.empty()) {
            ADD_FAILURE() << maker.Case.Describe() << ": " << difference;
            // Five differing cases are enough to see a pattern, so the loop ends there.
            if (++failures == 5) {
                break;
            }
        }
    }
    // Nearly every case must really skip visits: only the reads' errors and the
    // lattices with huge values leave the run to the visiting engine.
    EXPECT_GT(eventDriven, cases * 85 / 100);
    std::printf("%d cases, %d run by the event-driven engine, %d field steps\n", cases, eventDriven,
                stepsSwept);
}

}  // namespace

namespace {

// A lattice prepared by the commands themselves, as the window or the runner does.
std::unique_ptr<TLatticeState> PreparedLattice(int capacity, int n, std::uint32_t seed,
                                               const char* enhancement = "10") {
    // The exchange command comes before the random fields, and both use one generator: only the
    // first call takes the seed, and the second goes on with the same generator. The window just
    // supplies the parameters and is dropped.
    auto state = std::make_unique<TLatticeState>(capacity);
    TRecordingWindow window;
    TUniformGenerator generator;
    window.SetText(TParameter::LatticeSize, std::to_string(n));
    window.SetText(TParameter::EnhancementConstant, enhancement);
    RunLeeCommand(*state, window, generator, seed);
    RunQrfCommand(*state, window, generator);
    return state;
}

// Leaves FailAtCall at -1, so these runs are not interrupted unless a test sets a failure itself.
TCase RunOf(int n, const char* h0, const char* hmin, const char* steps) {
    TCase c;
    c.N = n;
    c.H0 = h0;
    c.Hmin = hmin;
    c.Steps = steps;
    return c;
}

// Lattices beyond the window's 300 x 300: nothing assumes that capacity.
TEST(SweepEngines, AgreeOnALatticeLargerThanTheWindows) {
    // 400 * 400 = 160000 sites, against the 90000 of a 300 x 300 window.
    const auto prepared = PreparedLattice(400, 400, 4);
    const TCase c = RunOf(400, "3", "-3", "40");
    const TOutcome visiting = RunCase(TEngineChoice::Visiting, *prepared, c);
    const TOutcome event = RunCase(TEngineChoice::EventDriven, *prepared, c);
    // Needed for the comparison to mean anything: had the run been left to the visiting engine,
    // the two outcomes would agree trivially.
    EXPECT_EQ(event.Engine, TSweepEngine::EventDriven);
    EXPECT_EQ(visiting.Error, "");
    EXPECT_GT(visiting.Window->Steps.size(), 40u);
    EXPECT_EQ(Difference(visiting, event), "");
}

TEST(SweepEngines, TheProgramChoosesByCost) {
    const auto prepared = PreparedLattice(20, 20, 1);
    // 6 field steps: the visiting engine; 302: the event-driven one.
    EXPECT_EQ(RunCase(TEngineChoice::ByCost, *prepared, RunOf(20, "3", "-3", "4")).Engine,
              TSweepEngine::Visiting);
    // The two runs lie on either side of the minimum of 64 sweeps expected below for this size: 6
    // is under it and 302 over it.
    EXPECT_EQ(RunCase(TEngineChoice::ByCost, *prepared, RunOf(20, "3", "-3", "300")).Engine,
              TSweepEngine::EventDriven);
    // The minimum rises with the size but much more slowly: from 2000 to 30000 the size grows 15
    // times and the minimum 2.5 times.
    EXPECT_EQ(EventEngineMinimumSweeps(20), 64u);
    EXPECT_EQ(EventEngineMinimumSweeps(2000), 200u);
    EXPECT_EQ(EventEngineMinimumSweeps(30000), 500u);
}

TEST(SweepEngines, TheVisitingEngineSweepsWhereSkippingCouldChangeAResult) {
    // Sums that overflow mid-sweep: the error arises where the visiting engine raises it.
    auto prepared = PreparedLattice(8, 8, 2);
    // Sites (3, 4) and (5, 4) are both neighbours of (4, 4). With opposite spins their terms
    // cancel; once the spins agree the sum is 2e308 in size and overflows.
    prepared->Exchange(3, 4) = 1e308;
    prepared->Exchange(5, 4) = 1e308;
    prepared->Spin(5, 4) = -1.0;  // the initial pass sums them with opposite signs
    const TCase c = RunOf(8, "3", "-3", "300");
    const TOutcome visiting = RunCase(TEngineChoice::Visiting, *prepared, c);
    const TOutcome event = RunCase(TEngineChoice::EventDriven, *prepared, c);
    EXPECT_EQ(visiting.Error, "Floating point overflow");
    // Recorded steps show that the error came during the sweep and not in the initial pass.
    EXPECT_FALSE(visiting.Window->Steps.empty());
    EXPECT_EQ(event.Engine, TSweepEngine::Visiting);
    EXPECT_EQ(Difference(visiting, event), "");
    // A spin that is none of +1, -1, +0, -0.
    prepared = PreparedLattice(8, 8, 2);
    prepared->Spin(2, 2) = 0.5;
    EXPECT_EQ(RunCase(TEngineChoice::EventDriven, *prepared, c).Engine, TSweepEngine::Visiting);
}

// A run stopped by the window leaves a state from which the next run, by either
// engine, gives the same results.
TEST(SweepEngines, ARunAfterAStoppedOneIsTheSame) {
    const auto prepared = PreparedLattice(30, 30, 3);
    // The stops range from the first few window calls to well into the sweep, so the state is left
    // at different stages.
    for (const long stopAt : {9L, 40L, 333L, 1205L}) {
        TCase stopped = RunOf(30, "3", "-3", "300");
        stopped.FailAtCall = stopAt;
        stopped.Failure = TTracingWindow::TFailure::StopRequest;
        const TOutcome event = RunCase(TEngineChoice::EventDriven, *prepared, stopped);
        const TOutcome visiting = RunCase(TEngineChoice::Visiting, *prepared, stopped);
        // Also proves that the run is long enough to reach the chosen call.
        ASSERT_EQ(event.Error, "(stop request)");
        ASSERT_EQ(Difference(visiting, event), "");
        const TCase again = RunOf(30, "2.5", "-3.5", "200");
        // Both new runs start from copies of the state the stopped event-driven run left. The
        // visiting engine's stopped state has just been shown to be the same, so it needs no runs
        // of its own. The new field range and step count differ from those of the stopped run.
        EXPECT_EQ(Difference(RunCase(TEngineChoice::Visiting, *event.State, again),
                             RunCase(TEngineChoice::ByCost, *event.State, again)),
                  "");
    }
}

}  // namespace

namespace {

// A window whose k-th cell paint fails, as a stop request might.
class TPaintStoppingWindow : public TTracingWindow {
public:
    using TTracingWindow::TTracingWindow;
    // Counted from zero: 0 stops at the very first paint, and -1 never matches because Paints
    // starts at 0.
    long StopAtPaint = -1;
    long Paints = 0;
    void PaintCell(TMapPanel panel, int i, int j, TCellColour colour) override {
        // The throw comes before the base class is called, so the chosen cell is not painted while
        // those before it are.
        if (Paints++ == StopAtPaint) {
            throw TStopRequest{};
        }
        TTracingWindow::PaintCell(panel, i, j, colour);
    }
};

TEST(SweepEngines, ARunStoppedWhilePaintingLeavesAStateTheNextRunAgreesOn) {
    const auto prepared = PreparedLattice(40, 40, 5);
    // 1599 and 1600 lie on either side of 40 * 40 = 1600 paints, the number of cells in one full
    // lattice; 0 stops before anything is painted.
    for (const long stopAt : {0L, 1599L, 1600L, 5000L}) {
        // The run is set up by hand because RunCase creates its own plain window. The state must
        // outlive the stopped run, as it is the starting point of the next two.
        TLatticeState state(*prepared);
        TPaintStoppingWindow window(state, 40);
        window.SetText(TParameter::LatticeSize, "40");
        window.StopAtPaint = stopAt;
        // The expected exception also confirms that the run makes at least stopAt + 1 paints;
        // otherwise the case would test nothing.
        EXPECT_THROW(RunHysteresisCommandWith(TEngineChoice::EventDriven, state, window),
                     TTracingWindow::TStopRequest);
        const TCase again = RunOf(40, "3", "-3", "120");
        // RunCase copies the state, so the first run does not disturb the start of the second.
        EXPECT_EQ(Difference(RunCase(TEngineChoice::Visiting, state, again),
                             RunCase(TEngineChoice::EventDriven, state, again)),
                  "")
            << "stopped at paint " << stopAt;
    }
}

}  // namespace

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "checkedarith.h"
#include "dynamicsrealization.h"
#include "protocolplan.h"
#include "randomcases.h"
#include "resultcodec.h"
#include "sortedlistfault.h"

// The field protocols (reversal curves, minor loops, a field sequence) on the sorted-list
// dynamics must give, on random lattices, the curves of the reference dynamics bit for bit,
// with the loops before them; a broken restore of saved spins must fail the comparison.

namespace {

// Draws random field protocols for random lattices, runs them through both dynamics and compares
// the outcomes as strings. UsableCase has TProtocolCaseMaker build the case for an index and drops
// it when its plan or its lattice is refused; Outcome then runs one of the two dynamics on it. The
// broken restore is switched on through the global SortedListFault, which TFaultScope sets for a
// scope, so the reference outcome has to be taken before that scope opens.
struct TProtocolCase {
    TRunParameters Parameters;
    TDynamicsOptions Options;
    TProtocolOptions Protocols;
    std::uint32_t Seed = 0;

    // Leaves out the fields of the protocols; the case index printed beside this text is enough to
    // build them again.
    std::string Describe() const {
        std::ostringstream text;
        for (const std::string& t : Parameters.Texts) {
            text << "'" << t << "' ";
        }
        text << DynamicsName(Options.Dynamics) << " " << StartName(Options.Start) << " "
             << EdgesName(Options.Edges) << " seed " << Seed << (Protocols.Forc ? " forc" : "")
             << (Protocols.Minor ? " minor" : "") << " sequence " << Protocols.Sequence.size();
        return text.str();
    }
};

class TProtocolCaseMaker : TRandomPicks<std::mt19937> {
public:
    explicit TProtocolCaseMaker(int index)
        : TRandomPicks(0x9f07e000u + static_cast<unsigned>(index)) {}

    // The index alone seeds the draws, so a case can be rebuilt from its number. Adding, removing
    // or moving a draw changes what the later ones give, and with them the cases compared.
    TProtocolCase Make() {
        static const char* enhancements[] = {"10", "1", "0", "0.3", "2.5"};
        static const char* dilutions[] = {"0", "0.04", "0.5", "1", "0.2"};
        static const char* deviations[] = {"0", "2", "0.5", "1", "1.5"};
        static const char* highs[] = {"3", "2", "0.5", "6"};
        static const char* lows[] = {"-3", "-2", "-0.5", "-6"};
        TProtocolCase c;
        c.Options.Dynamics = Below(2) == 0 ? TDynamics::Relaxed : TDynamics::Adiabatic;
        c.Options.Edges = Below(2) == 0 ? TEdges::Copied : TEdges::Periodic;
        c.Options.Start = Below(3) == 0 ? TStart::Aligned : TStart::Up;
        c.Options.Loops = 1 + Below(2);
        // Sizes start from 3 with periodic edges and 2 with copied ones; one case in five adds 60
        // to 129, the others 0 to 39.
        const int size = (c.Options.Edges == TEdges::Periodic ? 3 : 2) +
                         (Below(5) == 0 ? 60 + Below(70) : Below(40));
        c.Parameters.Texts = {std::to_string(size),
                              OneOf(enhancements),
                              OneOf(dilutions),
                              OneOf(deviations),
                              OneOf(highs),
                              OneOf(lows),
                              std::to_string(8 + Below(60))};
        // Must come before the initial and minimum fields are read from Values below.
        ConvertAndCheck(c.Parameters);
        c.Seed = static_cast<std::uint32_t>(Random());
        const long double h0 = c.Parameters.Values[ParameterIndex(TParameter::InitialField)];
        const long double hmin = c.Parameters.Values[ParameterIndex(TParameter::MinimumField)];
        // Both ends can be drawn: with fields from -3 to 3, a draw of 250 gives -3 + 6 * 0.25 =
        // -1.5, and 1000 gives 3.
        const auto between = [&] { return hmin + (h0 - hmin) * Below(1001) / 1000.0L; };
        if (Below(2) == 0) {
            c.Protocols.Forc = TForcRequest{hmin, h0, 2 + Below(7), 1 + Below(3)};
        }
        if (Below(2) == 0) {
            const long double a = between(), b = between();
            c.Protocols.Minor = TMinorRequest{std::min(a, b), std::max(a, b), 1 + Below(3)};
        }
        // A case with neither reversal curves nor minor loops gets a sequence whatever the draw,
        // so no case is left without a protocol.
        if (Below(2) == 0 || !c.Protocols.Any()) {
            for (int k = 1 + Below(6); k > 0; --k) {
                // The factor takes some fields beyond the loop's ends: 3 becomes 4.5.
                c.Protocols.Sequence.push_back(static_cast<double>(between() * 1.5L));
            }
        }
        return c;
    }
};

// The realization's journal bytes (loops, avalanches and curves), or why it failed.
std::string Outcome(const TProtocolCase& c, bool sorted) {
    try {
        if (sorted) {
            const std::optional<TRealizationResult> result = RunSortedDynamicsRealization(
                c.Parameters, c.Seed, false, nullptr, c.Options, c.Protocols);
            return result ? EncodeResult(*result) : "not taken";
        }
        return EncodeResult(RunReferenceDynamicsRealization(c.Parameters, c.Seed, false, nullptr,
                                                            c.Options, c.Protocols));
    } catch (const CommandError& error) {
        // An error becomes text like a result, so when one dynamics fails the other must fail with
        // the same message to agree.
        return std::string("error: ") + error.what();
    }
}

// A case whose requests fit its grid, on a lattice the sorted-list dynamics take.
std::optional<TProtocolCase> UsableCase(int index) {
    const TProtocolCase c = TProtocolCaseMaker(index).Make();
    try {
        // Called only to see whether it refuses the requests; the plan itself is dropped.
        PlanProtocols(c.Parameters, c.Protocols);
    } catch (const TInputError&) {
        return std::nullopt;
    }
    if (!SortedDynamicsFit(c.Parameters, c.Options)) {
        return std::nullopt;
    }
    return c;
}

// Leaving the scope sets None rather than the fault that was set before, so an inner scope would
// also end the outer one's fault.
struct TFaultScope {
    explicit TFaultScope(TSortedListFault fault) { SortedListFault = fault; }
    ~TFaultScope() { SortedListFault = TSortedListFault::None; }
};

}  // namespace

TEST(SortedProtocols, CurvesEqualTheReferenceDynamics) {
    const int cases = DifferentialCaseCount(150, 15);
    int compared = 0;
    for (int index = 0; index < cases; ++index) {
        const std::optional<TProtocolCase> c = UsableCase(index);
        if (!c) {
            continue;
        }
        ++compared;
        const std::string reference = Outcome(*c, false);
        ASSERT_EQ(Outcome(*c, true), reference) << "case " << index << ": " << c->Describe();
    }
    // Guards against a generator whose cases are mostly dropped, which would let the test pass on
    // few comparisons.
    EXPECT_GT(compared, cases / 2);
}

TEST(SortedProtocols, ABrokenRestoreFailsTheComparison) {
    int differing = 0;
    for (int index = 0; index < 100 && differing == 0; ++index) {
        const std::optional<TProtocolCase> c = UsableCase(index);
        if (!c || (!c->Protocols.Forc && !c->Protocols.Minor)) {
            continue;
        }
        const std::string reference = Outcome(*c, false);
        // Set after the reference run and cleared at the end of each pass, so the fault reaches
        // the sorted-list run alone.
        const TFaultScope scope(TSortedListFault::RestoreKeepsTheSum);
        differing += Outcome(*c, true) != reference ? 1 : 0;
    }
    EXPECT_GT(differing, 0);
}

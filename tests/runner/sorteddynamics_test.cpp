// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "checkedarith.h"
#include "dynamicsrealization.h"
#include "randomcases.h"
#include "sortedlistfault.h"

// The differential test of the sorted-list dynamics: on random lattices of every size
// class, edge rule, start, number of loops and the extremes of dilution, enhancement,
// random and applied fields, a realization by the sorted-list dynamics on the compact
// lattice must give the reference dynamics' figures, loop points of every loop, maps,
// avalanches and errors, bit for bit. Deliberately broken variants of the sorted-list
// dynamics must fail it.

namespace {

struct TDynamicsCase {
    TRunParameters Parameters;
    TDynamicsOptions Options;
    std::uint32_t Seed = 0;
    bool KeepMaps = false;
    std::vector<TSnapshotRequest> Snapshots;

    std::string Describe() const {
        std::ostringstream text;
        for (const std::string& t : Parameters.Texts) {
            text << "'" << t << "' ";
        }
        text << DynamicsName(Options.Dynamics) << " " << StartName(Options.Start) << " "
             << EdgesName(Options.Edges) << " loops " << Options.Loops << " seed " << Seed;
        return text.str();
    }
};

class TCaseMaker : TRandomPicks<std::mt19937> {
public:
    explicit TCaseMaker(int index) : TRandomPicks(0x50f7ed00u + static_cast<unsigned>(index)) {}

    TDynamicsCase Make() {
        static const char* enhancements[] = {"10", "1", "0", "-0", "0.3", "2.5", "1e299", "10"};
        static const char* dilutions[] = {"0", "1", "0.5", "0.04", "1.5", "0.2", "0.96"};
        static const char* deviations[] = {"0", "2", "1e-17", "0.5", "1", "1e6", "1e250", "-1.5"};
        // Limits that end a branch early, cross no coercive field or none at all.
        static const char* highs[] = {"3", "2", "1", "0.5", "0", "-1", "6", "1e-300"};
        static const char* lows[] = {"-3", "-2", "-1", "0", "1", "-0.25", "-6"};
        TDynamicsCase c;
        c.Options.Dynamics = Below(2) == 0 ? TDynamics::Relaxed : TDynamics::Adiabatic;
        c.Options.Edges = Below(2) == 0 ? TEdges::Copied : TEdges::Periodic;
        c.Options.Start = Below(3) == 0 ? TStart::Aligned : TStart::Up;
        c.Options.Loops = 1 + Below(3);
        const int size = PickSize(c.Options.Edges == TEdges::Periodic ? 3 : 2);
        const int steps = Below(8) == 0 ? -4 : 1 + Below(size > 60 ? 40 : 120);
        c.Parameters.Texts = {std::to_string(size), OneOf(enhancements), OneOf(dilutions),
                              OneOf(deviations),    OneOf(highs),        OneOf(lows),
                              std::to_string(steps)};
        try {
            ConvertAndCheck(c.Parameters);
        } catch (const TInputError&) {
            c.Parameters.Size = size;
        }
        c.Seed = static_cast<std::uint32_t>(Random());
        c.KeepMaps = Below(2) == 0;
        if (c.KeepMaps && c.Options.Loops == 1) {
            c.Snapshots = Snapshots(c.Parameters);
        }
        // Kept avalanches have their shapes measured, and the reference dynamics then relax
        // generation by generation; the others in sweep order.
        c.Options.KeepAvalanches = Below(4) != 0;
        return c;
    }

private:
    // Fields of the loop for --snapshots: its ends, and fields between.
    std::vector<TSnapshotRequest> Snapshots(const TRunParameters& parameters) {
        const long double h0 = parameters.Values[ParameterIndex(TParameter::InitialField)];
        const long double hmin = parameters.Values[ParameterIndex(TParameter::MinimumField)];
        std::vector<TSnapshotRequest> requests;
        if (!(hmin <= h0)) {
            return requests;
        }
        for (int k = Below(4); k > 0; --k) {
            const long double share = Below(3) == 0 ? Below(2) : Below(1000) / 1000.0L;
            const auto branch = Below(2) == 0 ? TSweepBranch::Descending : TSweepBranch::Ascending;
            requests.push_back({branch, hmin + share * (h0 - hmin), "f" + std::to_string(k)});
        }
        return requests;
    }

    // The smallest lattices (every site a copy or a neighbour of itself), small ones,
    // around a 64-bit word and a cache line of flags, and beyond the 70 painted sites.
    int PickSize(int smallest) {
        const int r = Below(100);
        return r < 20   ? smallest + Below(2)
               : r < 60 ? 4 + Below(12)
               : r < 85 ? 60 + Below(10)
                        : 70 + Below(60);
    }
};

std::string Bits(double value) {
    std::ostringstream text;
    text << std::hex << std::bit_cast<std::uint64_t>(value);
    return text.str();
}

// Everything a realization keeps, every double by its bits.
std::string Fingerprint(const TRealizationResult& r) {
    std::ostringstream text;
    for (const auto& figure : r.Figures) {
        text << (figure ? Bits(*figure) : "-") << " ";
    }
    for (const auto& figure : r.Research) {
        text << (figure ? Bits(*figure) : "-") << " ";
    }
    for (const auto* branch : {&r.Down, &r.Up}) {
        text << "\nbranch";
        for (const TLoopSample& point : *branch) {
            text << " " << Bits(point.Field) << ":" << Bits(point.Magnetization);
        }
    }
    for (TMapPanel panel : {TMapPanel::Lee, TMapPanel::Energy, TMapPanel::HMin, TMapPanel::HMax}) {
        const TWholeMap& map = r.Maps.Map(panel);
        text << "\nmap " << map.Size << " ";
        for (const std::uint8_t cell : map.Cells) {
            text << static_cast<int>(cell);
        }
    }
    for (const TAvalanche& a : r.Avalanches) {
        text << "\navalanche " << a.Loop << " " << static_cast<int>(a.Branch) << " "
             << Bits(a.Field) << " " << a.Size << " " << a.Shape.Duration << " " << a.Shape.Spans;
    }
    for (std::size_t b = 0; b < 2; ++b) {
        text << "\ntally " << r.AvalancheTally.Avalanches[b] << " " << r.AvalancheTally.Reversals[b]
             << " " << r.AvalancheTally.Generations[b] << " " << r.AvalancheTally.Spanning[b];
        for (const long long count : r.AvalancheTally.Counts[b]) {
            text << " " << count;
        }
    }
    for (const TSpinSnapshot& snapshot : r.Snapshots) {
        text << "\nsnapshot " << snapshot.Name << " " << snapshot.Step << " "
             << Bits(snapshot.Field) << " " << snapshot.Size << " ";
        for (const std::int8_t spin : snapshot.Spins) {
            text << (spin > 0 ? '+' : spin < 0 ? '-' : '0');
        }
    }
    for (const TRealizationResult& later : r.LaterLoops) {
        text << "\nlater loop\n" << Fingerprint(later);
    }
    return text.str();
}

// The realization's fingerprint, or its error message.
std::string Outcome(const std::function<TRealizationResult()>& run) {
    try {
        return Fingerprint(run());
    } catch (const CommandError& error) {
        return std::string("error: ") + error.what();
    } catch (const TInputError& error) {
        return "input error: " + error.Message;
    }
}

std::string SortedOutcome(const TDynamicsCase& c) {
    return Outcome([&] {
        std::optional<TRealizationResult> result = RunSortedDynamicsRealization(
            c.Parameters, c.Seed, c.KeepMaps, nullptr, c.Options, {}, c.Snapshots);
        if (!result) {
            throw CommandError("the sorted-list dynamics did not take the lattice");
        }
        return std::move(*result);
    });
}

std::string ReferenceOutcome(const TDynamicsCase& c) {
    return Outcome([&] {
        return RunReferenceDynamicsRealization(c.Parameters, c.Seed, c.KeepMaps, nullptr, c.Options,
                                               {}, c.Snapshots);
    });
}

// Sets a fault for one scope.
struct TFaultScope {
    explicit TFaultScope(TSortedListFault fault) { SortedListFault = fault; }
    ~TFaultScope() { SortedListFault = TSortedListFault::None; }
};

}  // namespace

TEST(SortedDynamics, RealizationEqualsTheReferenceDynamics) {
    const int cases = DifferentialCaseCount(400, 40);
    int compared = 0;
    for (int index = 0; index < cases; ++index) {
        const TDynamicsCase c = TCaseMaker(index).Make();
        if (!SortedDynamicsFit(c.Parameters, c.Options)) {
            continue;
        }
        SCOPED_TRACE(c.Describe());
        ++compared;
        ASSERT_EQ(SortedOutcome(c), ReferenceOutcome(c));
    }
    EXPECT_GT(compared, cases / 2);
}

// Larger lattices, where avalanches span many generations and every environment of the
// dilution meets its pointer many times.
TEST(SortedDynamics, LargeLatticesEqualTheReferenceDynamics) {
    const struct {
        const char* Size;
        const char* Enhancement;
        const char* Dilution;
        const char* Sd;
        TDynamics Dynamics;
        TEdges Edges;
        bool Keep;
    } cases[] = {
        {"200", "10", "0.04", "2", TDynamics::Adiabatic, TEdges::Periodic, true},
        {"157", "3", "0.3", "1.2", TDynamics::Adiabatic, TEdges::Copied, true},
        {"140", "1", "0.1", "1.3", TDynamics::Adiabatic, TEdges::Periodic, false},
        {"180", "10", "0.04", "0.9", TDynamics::Relaxed, TEdges::Periodic, true},
        {"129", "0.5", "0.5", "1.6", TDynamics::Relaxed, TEdges::Copied, false},
    };
    for (const auto& row : cases) {
        TDynamicsCase c;
        c.Parameters = DefaultParameters();
        c.Parameters.Texts[0] = row.Size;
        c.Parameters.Texts[1] = row.Enhancement;
        c.Parameters.Texts[2] = row.Dilution;
        c.Parameters.Texts[3] = row.Sd;
        ConvertAndCheck(c.Parameters);
        c.Options.Dynamics = row.Dynamics;
        c.Options.Edges = row.Edges;
        c.Options.Loops = 2;
        c.Options.KeepAvalanches = row.Keep;
        c.Seed = 12345;
        SCOPED_TRACE(c.Describe());
        ASSERT_TRUE(SortedDynamicsFit(c.Parameters, c.Options));
        EXPECT_EQ(SortedOutcome(c), ReferenceOutcome(c));
    }
}

// Each deliberate fault makes some of the random cases differ.
TEST(SortedDynamics, BrokenVariantsFailTheComparison) {
    for (const TSortedListFault fault :
         {TSortedListFault::ZeroFieldReverses, TSortedListFault::ThresholdOneDoubleLate,
          TSortedListFault::ReaderNotRefreshed, TSortedListFault::LastCrossedSiteLeft,
          TSortedListFault::HeadsInDownwardOrder}) {
        int differing = 0;
        for (int index = 0; index < 200 && differing == 0; ++index) {
            const TDynamicsCase c = TCaseMaker(index).Make();
            if (!SortedDynamicsFit(c.Parameters, c.Options)) {
                continue;
            }
            const std::string reference = ReferenceOutcome(c);
            const TFaultScope scope(fault);
            differing += SortedOutcome(c) != reference ? 1 : 0;
        }
        EXPECT_GT(differing, 0) << "fault " << static_cast<int>(fault) << " went unnoticed";
    }
}

// A negative enhancement constant keeps the reference dynamics (with it relaxation need
// not end); its negative zero, which gives the same sums as zero, does not.
TEST(SortedDynamics, NegativeConstantsKeepTheReferenceDynamics) {
    const struct {
        const char* Enhancement;
        bool Sorted;
    } cases[] = {{"10", true}, {"0", true}, {"-0", true}, {"-0.5", false}, {"-1e-300", false}};
    for (const auto& row : cases) {
        TRunParameters parameters = DefaultParameters();
        parameters.Texts[1] = row.Enhancement;
        ConvertAndCheck(parameters);
        TDynamicsOptions options;
        options.Dynamics = TDynamics::Relaxed;
        EXPECT_EQ(SortedDynamicsFit(parameters, options), row.Sorted) << row.Enhancement;
    }
}

// A snapshot holds the spins of its point: their mean is the point's magnetization. The
// relaxed dynamics take the field step nearest the field (the first on a tie), the
// adiabatic ones the last avalanche at or before it (the branch's first point when none).
TEST(SortedDynamics, SnapshotsTakeTheSpinsOfTheirPoint) {
    int checked = 0;
    for (int index = 0; index < 300; ++index) {
        const TDynamicsCase c = TCaseMaker(index).Make();
        if (c.Snapshots.empty() || !SortedDynamicsFit(c.Parameters, c.Options)) {
            continue;
        }
        SCOPED_TRACE(c.Describe());
        const TRealizationResult result =
            RunDynamicsRealization(c.Parameters, c.Seed, true, nullptr, c.Options, {}, c.Snapshots);
        for (const TSnapshotRequest& request : c.Snapshots) {
            SCOPED_TRACE(request.Name());
            const bool down = request.Branch == TSweepBranch::Descending;
            const TLoopTrace& trace = down ? result.Down : result.Up;
            const std::vector<TLoopSample> points(trace.begin(), trace.end());
            const auto found =
                std::find_if(result.Snapshots.begin(), result.Snapshots.end(),
                             [&](const auto& s) { return s.Name == request.Name(); });
            if (points.empty()) {
                EXPECT_EQ(found, result.Snapshots.end());
                continue;
            }
            ASSERT_NE(found, result.Snapshots.end());
            const auto step = static_cast<std::size_t>(found->Step);
            ASSERT_LT(step, points.size());
            EXPECT_EQ(found->Field, points[step].Field);
            long long sum = 0;
            for (const std::int8_t spin : found->Spins) {
                sum += spin;
            }
            const long double sites = static_cast<long double>(found->Size) * found->Size;
            EXPECT_EQ(static_cast<double>(sum / sites), points[step].Magnetization);
            const auto distance = [&](std::size_t k) {
                return std::fabs(static_cast<long double>(points[k].Field) - request.Field);
            };
            if (c.Options.Dynamics == TDynamics::Relaxed) {
                for (std::size_t k = 0; k < points.size(); ++k) {
                    EXPECT_TRUE(distance(step) < distance(k) ||
                                (distance(step) == distance(k) && step <= k));
                }
                continue;
            }
            // Reached: the point's field is at or before the requested one, or it is the
            // branch's first; the next avalanche's field lies beyond it (the last point is
            // the branch's end, where no avalanche happens).
            const auto before = [&](double h) {
                return down ? static_cast<long double>(h) >= request.Field
                            : static_cast<long double>(h) <= request.Field;
            };
            EXPECT_TRUE(step == 0 || before(points[step].Field));
            if (step + 2 < points.size()) {
                EXPECT_FALSE(before(points[step + 1].Field));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 20);
}

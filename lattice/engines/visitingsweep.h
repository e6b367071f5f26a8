// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <type_traits>

#include "commandport.h"
#include "interiorruns.h"
#include "latticestorage.h"
#include "singleentryrule.h"

// The visiting engine: every field step visits every site in sweep order, as the command
// is defined. It is the reference for every other engine.
//
// A visit: the flip decision from the two latest local fields and the reversal; the
// latest local field becomes the previous one; `fieldRule(lattice, i, j, n)` brings the
// exchange field of the site up to date from the current spins and returns it; the new
// local field is formed from it. With the program's rule (TSingleEntryRule) interior
// sites are visited by each storage's run written for its layout (interiorruns.h); any
// other rule (a test's whole-map evaluation) visits every site the same way. The part of
// a row beyond the painted corner makes no window call.
template <LatticeStorage Lattice, typename FieldRule>
class TVisitingSweeper {
public:
    TVisitingSweeper(Lattice& lattice, TCommandPort& window, int n, FieldRule& rule)
        : S(lattice), Window(window), N(n), Rule(rule) {}

    // The sweep at the field h; returns the spin sum after it.
    double Sweep(TSweepBranch branch, double h) {
        const long sum =
            branch == TSweepBranch::Descending ? SweepRows<true>(h) : SweepRows<false>(h);
        return static_cast<double>(sum);
    }
    // Every site is up to date after every visit.
    void Finish() {}
    void Abandon() noexcept {}

private:
    static constexpr bool InteriorRuns =
        std::is_same_v<std::remove_const_t<FieldRule>, TSingleEntryRule>;

    // The sum of the spins after the sweep is added as each site's visit leaves it: no
    // later visit of the sweep changes that spin.
    template <bool Descending>
    long SweepRows(double h) {
        const int paintedColumns = std::min(N, PaintedSites);
        long spinSum = 0;
        for (int i = 1; i <= N; ++i) {
            const int painted = i <= PaintedSites ? paintedColumns : 0;
            if (!InteriorRuns || i == 1 || i == N) {
                for (int j = 1; j <= N; ++j) {
                    spinSum += Visit<Descending>(i, j, painted, h);
                }
                continue;
            }
            spinSum += Visit<Descending>(i, 1, painted, h);
            const int lastPainted = std::min(N - 1, painted);
            spinSum += VisitInteriorRun<Descending, true>(S, Window, N, i, 2, lastPainted, h);
            spinSum += VisitInteriorRun<Descending, false>(S, Window, N, i,
                                                           std::max(2, lastPainted + 1), N - 1, h);
            spinSum += Visit<Descending>(i, N, painted, h);
        }
        return spinSum;
    }

    // One site's visit; returns its spin after it. The new spin is stored before the
    // exchange field is formed: a copy site can read it.
    template <bool Descending>
    int Visit(int i, int j, int painted, double h) {
        constexpr TSweepBranch branch =
            Descending ? TSweepBranch::Descending : TSweepBranch::Ascending;
        const std::size_t k = S.Index(i, j);
        if (S.FlipsAt(branch, k)) {
            S.Reverse(k);
        }
        S.ShiftLocalField(k);
        S.SetLocalField(k, Rule(S, i, j, N), h);
        const double spin = S.SpinAt(k);
        if (j <= painted) {
            const TMapPanel panel = Descending ? TMapPanel::HMin : TMapPanel::HMax;
            if (spin == 1.0) {
                Window.PaintCell(panel, i, j, TCellColour::Black);
            } else if (spin == -1.0) {
                Window.PaintCell(panel, i, j, TCellColour::Yellow);
            }
        }
        return static_cast<int>(spin);
    }

    Lattice& S;
    TCommandPort& Window;
    const int N;
    FieldRule& Rule;
};

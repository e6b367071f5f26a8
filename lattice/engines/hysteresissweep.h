// SPDX-License-Identifier: MIT
#pragma once

#include <type_traits>

#include "commandport.h"
#include "latticestate.h"
#include "singleentryrule.h"
#include "sweepsequence.h"

// The visiting engine: every field step visits every site in sweep order, as the
// command is defined. It is the reference for every other engine.
//
// It is parameterised by how a visit brings the exchange field of the visited site up
// to date: `fieldRule(state, i, j, n)` must leave ExchangeField(i, j) as the
// neighbour-sum rule gives it from the current spins and return it. The program uses
// TSingleEntryRule, for which the sweep has a faster loop of its own (visitingsweep.cpp);
// evaluating the whole map gives the same results.

namespace hysteresis_detail {

// One sweep at the field h with any rule.
template <typename FieldRule>
void SweepLattice(TLatticeState& s, TCommandPort& window, TSweepBranch branch, int n, double h,
                  FieldRule& fieldRule) {
    const bool descending = branch == TSweepBranch::Descending;
    const TMapPanel panel = descending ? TMapPanel::HMin : TMapPanel::HMax;
    double* const spins = s.Spin.Values.data();
    double* const prevs = s.PrevLocalField.Values.data();
    double* const locals = s.LocalField.Values.data();
    const double* const randomFields = s.RandomField.Values.data();
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const std::size_t k = s.Spin.Index(i, j);
            double& spin = spins[k];
            double& prev = prevs[k];
            double& local = locals[k];
            // Going down a zero product keeps the spin; going up it reverses it.
            const bool flip =
                descending ? ProductNegative(prev, local) : !ProductPositive(prev, local);
            if (flip) {
                spin = -spin;
            }
            prev = local;
            const double field = fieldRule(s, i, j, n);
            local = StoreDouble(static_cast<long double>(field) + randomFields[k] + h);
            if (i <= PaintedSites && j <= PaintedSites) {
                if (spin == 1.0) {
                    window.PaintCell(panel, i, j, TCellColour::Black);
                } else if (spin == -1.0) {
                    window.PaintCell(panel, i, j, TCellColour::Yellow);
                }
            }
        }
    }
}

// The same sweep with the program's rule, written for speed (visitingsweep.cpp); it
// also returns the spin sum after the sweep.
double SweepLatticeAndSum(TLatticeState& s, TCommandPort& window, TSweepBranch branch, int n,
                          double h, const TSingleEntryRule& fieldRule);

template <typename FieldRule>
struct TVisitingSweeper {
    TLatticeState& S;
    TCommandPort& Window;
    int N;
    FieldRule& Rule;

    double Sweep(TSweepBranch branch, double h) {
        if constexpr (std::is_same_v<std::remove_const_t<FieldRule>, TSingleEntryRule>) {
            return SweepLatticeAndSum(S, Window, branch, N, h, Rule);
        } else {
            SweepLattice(S, Window, branch, N, h, Rule);
            return SpinSum(S, N);
        }
    }
    // Every map is up to date after every visit.
    void Finish() {}
    void Abandon() noexcept {}
};

}  // namespace hysteresis_detail

// The steps of the command after its reads, swept by visiting.
template <typename FieldRule>
void RunVisitingSweeps(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                       FieldRule& fieldRule) {
    hysteresis_detail::TVisitingSweeper<FieldRule> sweeper{s, window, in.N, fieldRule};
    RunSweepSequence(s, window, in, fieldRule, sweeper);
}

// The whole command, swept by visiting.
template <typename FieldRule>
void RunHysteresisSweep(TLatticeState& s, TCommandPort& window, FieldRule fieldRule) {
    const TSweepInputs in = ReadSweepInputs(s, window);
    RunVisitingSweeps(s, window, in, fieldRule);
}

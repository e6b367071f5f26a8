// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "avalanches.h"
#include "singleentryrule.h"
#include "sweepsequence.h"

// The adiabatic way of moving the field through the "Run" sequence: going down from H0
// the field jumps to each next instability, where the lattice relaxes (one avalanche),
// until the next one would lie below H_min; then up from H_min to H0 the same way. One
// point at the start of each branch, one after every avalanche and one at its end; a
// crossing is the avalanche that brought the magnetization to 0 or across it, at that
// avalanche's field. `Lattice` keeps the spins stable as the field moves (StartBranch,
// MoveTo, NextInstability, SpinSum, Shape).
template <typename Lattice>
class TAvalancheMoves {
public:
    static constexpr bool FromInitialPass = false;
    static constexpr bool ResetsSpins = false;

    TAvalancheMoves(TCommandPort& window, const TSweepInputs& in, Lattice& lattice, int loop,
                    TAvalancheRecord& record)
        : Window(window), In(in), Dynamics(lattice), Loop(loop), Record(record) {}

    template <typename Book>
    void Branch(TSweepBranch branch, Book& book) {
        const double h0 = StoreDouble(In.H0);
        const double hmin = StoreDouble(In.Hmin);
        const bool descending = branch == TSweepBranch::Descending;
        const double from = descending ? h0 : hmin;
        const double to = descending ? hmin : h0;
        Dynamics.StartBranch(branch);
        Avalanche(branch, from);  // what is unstable where the branch starts
        Point(book, branch, from);
        double last = from;
        while (const std::optional<double> h = Dynamics.NextInstability(to)) {
            Window.FieldLeaves(branch, *h);
            Avalanche(branch, *h);
            Point(book, branch, *h);
            last = *h;
        }
        Window.FieldLeaves(branch, std::nullopt);
        if (last != to) {
            Point(book, branch, to);
        }
    }
    void Finish() {}
    void Abandon() noexcept {}

    // Small avalanches often bring the magnetization to exactly 0: that avalanche's
    // field is the crossing, as is that of one that jumps across 0.
    static bool Crosses(TSweepBranch branch, double before, double after) {
        return branch == TSweepBranch::Descending ? before > 0.0 && after <= 0.0
                                                  : before < 0.0 && after >= 0.0;
    }
    static double CoerciveField(TSweepBranch, double h) { return h; }

private:
    void Avalanche(TSweepBranch branch, double h) {
        const long long size = Dynamics.MoveTo(h);
        if (size > 0) {
            Record.Add(Loop, branch, h, size, Dynamics.Shape());
        }
    }
    template <typename Book>
    void Point(Book& book, TSweepBranch branch, double h) {
        book.Point(*this, branch, h, static_cast<long double>(Dynamics.SpinSum()));
        book.MoveTo(branch, h);
    }

    TCommandPort& Window;
    const TSweepInputs& In;
    Lattice& Dynamics;
    int Loop;
    TAvalancheRecord& Record;
};

// One loop of the adiabatic dynamics after the "Run" command's reads, with the run's
// scalars in `s`. The spins are left as they end.
template <SweepState State, typename Lattice>
void RunAdiabaticLoop(State& s, TCommandPort& window, const TSweepInputs& in, Lattice& lattice,
                      int loop, TAvalancheRecord& record) {
    TAvalancheMoves<Lattice> moves(window, in, lattice, loop, record);
    TSingleEntryRule unused;  // no initial pass: the lattice is kept stable throughout
    RunFieldSequence(s, window, in, unused, moves);
}

// SPDX-License-Identifier: MIT
#include "adiabaticloop.h"

#include "singleentryrule.h"

namespace {

// The adiabatic way of moving the field through the "Run" sequence: each next field is
// the next instability, and a crossing is the avalanche that brought the magnetization
// to 0 or across it, at that avalanche's field.
class TAvalancheMoves {
public:
    static constexpr bool FromInitialPass = false;
    static constexpr bool ResetsSpins = false;

    TAvalancheMoves(const TSweepInputs& in, TStableLattice& lattice, int loop,
                    TAvalancheRecord& record)
        : In(in), Lattice(lattice), Loop(loop), Record(record) {}

    void Branch(TSweepBranch branch, TLoopBook<TLatticeState>& book) {
        const double h0 = StoreDouble(In.H0);
        const double hmin = StoreDouble(In.Hmin);
        const bool descending = branch == TSweepBranch::Descending;
        const double from = descending ? h0 : hmin;
        const double to = descending ? hmin : h0;
        Lattice.StartBranch(branch);
        Avalanche(branch, from);  // what is unstable where the branch starts
        Point(book, branch, from);
        double last = from;
        while (const std::optional<double> h = Lattice.NextInstability(to)) {
            Avalanche(branch, *h);
            Point(book, branch, *h);
            last = *h;
        }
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
        const long long size = Lattice.MoveTo(h);
        if (size > 0) {
            Record.Add(Loop, branch, h, size);
        }
    }
    void Point(TLoopBook<TLatticeState>& book, TSweepBranch branch, double h) {
        book.Point(*this, branch, h, static_cast<long double>(Lattice.SpinSum()));
        book.MoveTo(branch, h);
    }

    const TSweepInputs& In;
    TStableLattice& Lattice;
    int Loop;
    TAvalancheRecord& Record;
};

}  // namespace

void RunAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                      TStableLattice& lattice, int loop, TAvalancheRecord& record) {
    TAvalancheMoves moves(in, lattice, loop, record);
    TSingleEntryRule unused;  // no initial pass: the lattice is kept stable throughout
    RunFieldSequence(s, window, in, unused, moves);
}

// SPDX-License-Identifier: MIT
#include "adiabaticloop.h"

namespace {

using namespace hysteresis_detail;

class TAdiabaticLoop {
public:
    TAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                   TStableLattice& lattice, int loop, TAvalancheRecord& record)
        : S(s),
          Window(window),
          In(in),
          Lattice(lattice),
          Loop(loop),
          Record(record),
          Sites(static_cast<long double>(in.N * in.N)) {}

    void Run() {
        S.MinMagnetization = 1.0;
        S.MaxMagnetization = 0.5;
        Window.DrawLoopFrame();
        Window.SetProgressRange(0, 100);
        S.UpSpinCount = 0;
        S.DownSpinCount = 0;
        const double h0 = StoreDouble(In.H0);
        const double hmin = StoreDouble(In.Hmin);
        Branch(TSweepBranch::Descending, h0, hmin);
        S.UpSpinCount = CountSpins(S, In.N, 1.0);
        Branch(TSweepBranch::Ascending, hmin, h0);
        S.DownSpinCount = CountSpins(S, In.N, -1.0);
        Window.WriteResult(TReadout::UpFractionAtHmin,
                           static_cast<long double>(S.UpSpinCount) / Sites);
        Window.WriteResult(TReadout::DownFractionAtHmax,
                           static_cast<long double>(S.DownSpinCount) / Sites);
        Window.WriteResult(TReadout::OpenEnd, 1.0L - Magnetization);
    }

private:
    void Branch(TSweepBranch branch, double from, double to) {
        Lattice.StartBranch(branch);
        Avalanche(branch, from);  // what is unstable where the branch starts
        Point(branch, from);
        double last = from;
        while (const std::optional<double> h = Lattice.NextInstability(to)) {
            Avalanche(branch, *h);
            Point(branch, *h);
            last = *h;
        }
        if (last != to) {
            Point(branch, to);
        }
        Window.BranchEnded(branch, S.Spin, In.N);
    }

    void Avalanche(TSweepBranch branch, double h) {
        const long long size = Lattice.MoveTo(h);
        if (size > 0) {
            Record.Add(Loop, branch, h, size);
        }
    }

    // The window's bookkeeping of a loop point, with an avalanche's field as the crossing.
    void Point(TSweepBranch branch, double h) {
        const bool descending = branch == TSweepBranch::Descending;
        const double before = Magnetization;
        (descending ? S.PrevMagnetizationDown : S.PrevMagnetizationUp) = before;
        Magnetization =
            StoreDouble(CheckedDivide(static_cast<long double>(Lattice.SpinSum()), Sites));
        // Small avalanches often bring the magnetization to exactly 0: that avalanche's
        // field is the crossing, as is that of one that jumps across 0.
        const bool crossed = descending ? before > 0.0 && Magnetization <= 0.0
                                        : before < 0.0 && Magnetization >= 0.0;
        if (crossed) {
            if (descending) {
                S.CoerciveFieldDown = h;
            } else {
                S.CoerciveFieldUp = h;
                Window.WriteResult(TReadout::ExchangeBiasShift, ExchangeBiasShift(S));
                Window.WriteResult(TReadout::Coercivity, Coercivity(S));
            }
        }
        ShowLoopPoint(S, Window, In.H0, branch, h, Magnetization);
        S.AppliedField = h;
        Window.SetSweepProgress(branch, h);
    }

    TLatticeState& S;
    TCommandPort& Window;
    const TSweepInputs& In;
    TStableLattice& Lattice;
    int Loop;
    TAvalancheRecord& Record;
    long double Sites;
    double Magnetization = 0.0;
};

}  // namespace

void RunAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                      TStableLattice& lattice, int loop, TAvalancheRecord& record) {
    TAdiabaticLoop(s, window, in, lattice, loop, record).Run();
}

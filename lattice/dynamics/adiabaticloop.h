// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "avalanches.h"
#include "stablelattice.h"
#include "sweepsequence.h"

// One loop of the adiabatic dynamics after the "Run" command's reads: going down from H0
// the field jumps to each next instability, where the lattice relaxes (one avalanche),
// until the next one would lie below H_min; then up from H_min to H0 the same way. The
// loop is plotted and written as the window's Run does, with one point at the start of each
// branch, one after every avalanche and one at its end; a coercive field is the field of
// the avalanche that brought the magnetization to 0 or across it. The spins are left as
// they end. `State` holds the run's scalars (CountSpins and ReportBranchEnd take it);
// `Lattice` keeps the spins stable as the field moves (StartBranch, MoveTo,
// NextInstability, SpinSum).
template <typename State, typename Lattice>
class TAdiabaticLoop {
public:
    TAdiabaticLoop(State& s, TCommandPort& window, const TSweepInputs& in, Lattice& lattice,
                   int loop, TAvalancheRecord& record)
        : S(s),
          Window(window),
          In(in),
          Dynamics(lattice),
          Loop(loop),
          Record(record),
          Sites(static_cast<long double>(in.N * in.N)) {}

    void Run() {
        using namespace hysteresis_detail;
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
        using namespace hysteresis_detail;
        Dynamics.StartBranch(branch);
        Avalanche(branch, from);  // what is unstable where the branch starts
        Point(branch, from);
        double last = from;
        while (const std::optional<double> h = Dynamics.NextInstability(to)) {
            Window.FieldLeaves(branch, *h);
            Avalanche(branch, *h);
            Point(branch, *h);
            last = *h;
        }
        Window.FieldLeaves(branch, std::nullopt);
        if (last != to) {
            Point(branch, to);
        }
        ReportBranchEnd(S, Window, branch, In.N);
    }

    void Avalanche(TSweepBranch branch, double h) {
        const long long size = Dynamics.MoveTo(h);
        if (size > 0) {
            Record.Add(Loop, branch, h, size);
        }
    }

    // The window's bookkeeping of a loop point, with an avalanche's field as the crossing.
    void Point(TSweepBranch branch, double h) {
        using namespace hysteresis_detail;
        const bool descending = branch == TSweepBranch::Descending;
        const double before = Magnetization;
        (descending ? S.PrevMagnetizationDown : S.PrevMagnetizationUp) = before;
        Magnetization =
            StoreDouble(CheckedDivide(static_cast<long double>(Dynamics.SpinSum()), Sites));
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

    State& S;
    TCommandPort& Window;
    const TSweepInputs& In;
    Lattice& Dynamics;
    int Loop;
    TAvalancheRecord& Record;
    long double Sites;
    double Magnetization = 0.0;
};

void RunAdiabaticLoop(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                      TStableLattice& lattice, int loop, TAvalancheRecord& record);

// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

#include "checkedarith.h"
#include "commandport.h"
#include "fieldsign.h"
#include "latticestorage.h"
#include "sweepinputs.h"

// The "Run" command's sequence after its reads, shared by every sweep engine and every
// way of moving the field: the frame, the initial pass, the two branches with their
// bookkeeping and every window call, and the end. What moves the field supplies the
// branches, so the results, the order of the window calls and the points where errors
// arise are the same whatever engine sweeps.

namespace hysteresis_detail {

// The figures of the loop, formed at extended precision from the stored doubles.
template <typename State>
long double ExchangeBiasShift(const State& s) {
    return (std::fabs(static_cast<long double>(s.CoerciveFieldDown)) - s.CoerciveFieldUp) * -0.5L;
}
template <typename State>
long double Coercivity(const State& s) {
    return std::fabs(static_cast<long double>(s.CoerciveFieldDown)) +
           std::fabs(static_cast<long double>(s.CoerciveFieldUp));
}
template <typename State>
long double VerticalShift(const State& s) {
    return ((1.0L - (1.0L - s.MaxMagnetization) * 0.5L) + s.MinMagnetization) * 0.5L;
}

// Every site's two local fields at the applied field, from the exchange field the rule
// gives.
template <LatticeStorage Lattice, typename FieldRule>
void InitialPass(Lattice& s, int n, FieldRule& fieldRule) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double field = fieldRule(s, i, j, n);
            s.StartLocalFields(s.Index(i, j), field, s.AppliedField);
        }
    }
}

}  // namespace hysteresis_detail

// The loop's points as the window keeps them: each point's magnetization, the coercive
// field where it crosses, the ascending branch's extremes, the read-outs and the plot.
template <SweepState Lattice>
class TLoopBook {
public:
    TLoopBook(Lattice& s, TCommandPort& window, const TSweepInputs& in)
        : S(s), Window(window), H0(in.H0), Sites(static_cast<long double>(in.N * in.N)) {}

    // The point at the field h with this spin sum after it. `moves.Crosses(branch, before,
    // after)` says whether the magnetization crossed, `moves.CoerciveField(branch, h)` is
    // then the crossing's field.
    template <typename FieldMoves>
    void Point(const FieldMoves& moves, TSweepBranch branch, double h, long double spinSum) {
        using namespace hysteresis_detail;
        const bool descending = branch == TSweepBranch::Descending;
        const double before = Magnetization;
        (descending ? S.PrevMagnetizationDown : S.PrevMagnetizationUp) = before;
        Magnetization = StoreDouble(CheckedDivide(spinSum, Sites));
        if (moves.Crosses(branch, before, Magnetization)) {
            if (descending) {
                S.CoerciveFieldDown = moves.CoerciveField(branch, h);
            } else {
                S.CoerciveFieldUp = moves.CoerciveField(branch, h);
                Window.WriteResult(TReadout::ExchangeBiasShift, ExchangeBiasShift(S));
                Window.WriteResult(TReadout::Coercivity, Coercivity(S));
            }
        }
        // The ascending branch's extremes (the maximum only at fields H >= H0).
        if (!descending) {
            if (Magnetization < S.MinMagnetization) {
                S.MinMagnetization = Magnetization;
            }
            if (Magnetization > S.MaxMagnetization && !(H0 > h)) {
                S.MaxMagnetization = Magnetization;
                Window.WriteResult(TReadout::VerticalShift, VerticalShift(S));
            }
        }
        Window.WriteResult(TReadout::Magnetization, Magnetization);
        Window.WriteResult(TReadout::AppliedField, h);
        Window.PlotLoopPoint(h, Magnetization);
    }

    // The applied field after a point, and the progress it makes.
    void MoveTo(TSweepBranch branch, double h) {
        S.AppliedField = h;
        Window.SetSweepProgress(branch, h);
    }

    double LastMagnetization() const { return Magnetization; }
    long double SiteCount() const { return Sites; }

private:
    Lattice& S;
    TCommandPort& Window;
    long double H0;
    long double Sites;
    double Magnetization = 0.0;
};

// The field rule of a state that keeps no local fields of the sweep before (the sorted-list
// dynamics find their instabilities from the random fields): the initial pass is left out.
struct TNoInitialPass {};

// The whole sequence after the reads. `moves` moves the field through both branches:
//   static constexpr bool FromInitialPass  whether the sequence starts with the initial pass
//   static constexpr bool ResetsSpins      whether every spin is set back to +1 at the end
//   void Branch(TSweepBranch, TLoopBook&)  the branch's points, each through the book
//   void Finish()            after the ascending branch
//   void Abandon() noexcept  an exception is leaving the run
// `fieldRule(state, i, j, n)` gives the exchange field of the initial pass.
template <SweepState Lattice, typename FieldRule, typename FieldMoves>
void RunFieldSequence(Lattice& s, TCommandPort& window, const TSweepInputs& in,
                      FieldRule& fieldRule, FieldMoves& moves) {
    const int n = in.N;
    s.MinMagnetization = 1.0;
    s.MaxMagnetization = 0.5;
    window.DrawLoopFrame();
    if constexpr (FieldMoves::FromInitialPass && !std::same_as<FieldRule, TNoInitialPass>) {
        hysteresis_detail::InitialPass(s, n, fieldRule);
    }
    window.SetProgressRange(0, 100);
    s.UpSpinCount = 0;
    s.DownSpinCount = 0;

    TLoopBook<Lattice> book(s, window, in);
    try {
        moves.Branch(TSweepBranch::Descending, book);
        s.ReportBranchEnd(window, TSweepBranch::Descending, n);
        s.UpSpinCount = s.CountSpins(n, 1.0);
        moves.Branch(TSweepBranch::Ascending, book);
        moves.Finish();
    } catch (...) {
        moves.Abandon();
        throw;
    }
    s.ReportBranchEnd(window, TSweepBranch::Ascending, n);
    s.DownSpinCount = s.CountSpins(n, -1.0);

    const long double sites = book.SiteCount();
    window.WriteResult(TReadout::UpFractionAtHmin, static_cast<long double>(s.UpSpinCount) / sites);
    window.WriteResult(TReadout::DownFractionAtHmax,
                       static_cast<long double>(s.DownSpinCount) / sites);
    window.WriteResult(TReadout::OpenEnd, 1.0L - book.LastMagnetization());

    if constexpr (FieldMoves::ResetsSpins) {
        s.ResetSpins(n);
    }
}

// The window's way of moving the field: from H0 down, then from H_min up, one sweep a
// step while Hmin - step <= H <= H0 + step (bounds formed at extended precision from the
// unrounded limits). A crossing is a sign change of the magnetization, and its field the
// middle of the step. The sweeper supplies the sweeps:
//   double Sweep(TSweepBranch branch, double h)  one field step's sweep at the field h;
//                                                returns the spin sum after it
//   void Finish()            after the last sweep: the maps as the visiting engine leaves them
//   void Abandon() noexcept  an exception is leaving the run: the maps as they stand
//                            after the last complete sweep
template <SweepState Lattice, typename Sweeper>
class TFieldSteps {
public:
    static constexpr bool FromInitialPass = true;
    static constexpr bool ResetsSpins = true;

    TFieldSteps(Lattice& s, const TSweepInputs& in, Sweeper& sweeper)
        : S(s), In(in), TheSweeper(sweeper) {}

    void Branch(TSweepBranch branch, TLoopBook<Lattice>& book) {
        const bool descending = branch == TSweepBranch::Descending;
        const long double upperBound = In.H0 + In.FieldStep;
        const long double lowerBound = In.Hmin - In.FieldStep;
        if (!descending) {
            S.AppliedField = StoreDouble(In.Hmin);
        }
        while (S.AppliedField <= upperBound && S.AppliedField >= lowerBound) {
            const double h = S.AppliedField;
            book.Point(*this, branch, h, TheSweeper.Sweep(branch, h));
            book.MoveTo(branch,
                        StoreDouble(descending ? static_cast<long double>(h) - In.FieldStep
                                               : static_cast<long double>(h) + In.FieldStep));
        }
    }
    void Finish() { TheSweeper.Finish(); }
    void Abandon() noexcept { TheSweeper.Abandon(); }

    static bool Crosses(TSweepBranch, double before, double after) {
        return hysteresis_detail::ProductNegative(before, after);
    }
    double CoerciveField(TSweepBranch branch, double h) const {
        return branch == TSweepBranch::Descending ? StoreDouble((2.0L * h + In.FieldStep) / 2.0L)
                                                  : StoreDouble((2.0L * h - In.FieldStep) / 2.0L);
    }

private:
    Lattice& S;
    const TSweepInputs& In;
    Sweeper& TheSweeper;
};

// The rest of the command, from the extremes' reset to the spins set back to +1, swept
// by `sweeper` one field step at a time.
template <SweepState Lattice, typename FieldRule, typename Sweeper>
void RunSweepSequence(Lattice& s, TCommandPort& window, const TSweepInputs& in,
                      FieldRule& fieldRule, Sweeper& sweeper) {
    TFieldSteps<Lattice, Sweeper> steps(s, in, sweeper);
    RunFieldSequence(s, window, in, fieldRule, steps);
}

// The command's reads on a lattice that holds `Capacity()` sites a side.
template <typename Lattice>
TSweepInputs ReadSweepInputs(Lattice& s, TCommandPort& window) {
    return ReadSweepInputs(window, s.Capacity(), s.AppliedField);
}

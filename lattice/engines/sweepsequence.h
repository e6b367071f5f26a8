// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>

#include "checkedarith.h"
#include "commandport.h"
#include "latticesize.h"
#include "latticestate.h"

// The "Run" command's sequence, shared by every sweep engine: the reads,
// the frame, the initial pass, the branch loops with their bookkeeping and every
// window call, and the end. An engine only supplies the sweeps, so the results, the
// order of the window calls and the points where errors arise are the same whatever
// engine sweeps.

inline constexpr const char* ZeroFieldStepMessage =
    "Field step is zero: use fewer steps or wider field limits";

// What the command reads and forms before its frame.
struct TSweepInputs {
    long double H0 = 0;    // the initial field, unrounded
    long double Hmin = 0;  // the minimum field, unrounded
    int N = 0;
    std::int32_t StepCount = 0;
    double FieldStep = 0;
};

namespace hysteresis_detail {

// Sign tests of a product of two doubles without forming it: negative means both
// nonzero and of opposite sign, positive both nonzero and of the same sign.
inline bool ProductNegative(double a, double b) {
    return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0);
}
inline bool ProductPositive(double a, double b) {
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}

// Spins are +1, -1 or 0, so every partial sum is a whole number far inside the
// double range: adding them as integers gives the same sum as adding doubles.
inline double SpinSum(const TLatticeState& s, int n) {
    long sum = 0;
    for (int i = 1; i <= n; ++i) {
        const double* row = &s.Spin.Values[s.Spin.Index(i, 1)];
        for (int j = 0; j < n; ++j) {
            sum += static_cast<int>(row[j]);
        }
    }
    return static_cast<double>(sum);
}

inline std::int32_t CountSpins(const TLatticeState& s, int n, double value) {
    std::int32_t count = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            count += s.Spin(i, j) == value ? 1 : 0;
        }
    }
    return count;
}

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

// A loop point after its sign-change test: the ascending branch's extremes (the maximum
// only at fields H >= H0), the two read-outs and the point on the plot.
template <typename State>
void ShowLoopPoint(State& s, TCommandPort& window, long double h0, TSweepBranch branch, double h,
                   double magnetization) {
    if (branch == TSweepBranch::Ascending) {
        if (magnetization < s.MinMagnetization) {
            s.MinMagnetization = magnetization;
        }
        if (magnetization > s.MaxMagnetization && !(h0 > h)) {
            s.MaxMagnetization = magnetization;
            window.WriteResult(TReadout::VerticalShift, VerticalShift(s));
        }
    }
    window.WriteResult(TReadout::Magnetization, magnetization);
    window.WriteResult(TReadout::AppliedField, h);
    window.PlotLoopPoint(h, magnetization);
}

// The parts of the sequence that depend on how the lattice is stored; another layout
// (the runner's compact lattice) has overloads of its own.
template <typename FieldRule>
void InitialPass(TLatticeState& s, int n, FieldRule& fieldRule) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double field = fieldRule(s, i, j, n);
            const double local =
                StoreDouble(static_cast<long double>(field) + s.RandomField(i, j) + s.AppliedField);
            s.PrevLocalField(i, j) = local;
            s.LocalField(i, j) = local;
        }
    }
}
inline void ReportBranchEnd(const TLatticeState& s, TCommandPort& window, TSweepBranch branch,
                            int n) {
    window.BranchEnded(branch, s.Spin, n);
}
inline void ResetSpins(TLatticeState& s, int n) {
    FillBlock(s.Spin, n, 1.0);
}

}  // namespace hysteresis_detail

// The command's start: wipes the H_min panel, converts the initial field, size, steps, initial
// field and minimum field in this order, sets `appliedField` to H0 and forms the field step. The
// size must fit `capacity`.
inline TSweepInputs ReadSweepInputs(TCommandPort& window, int capacity, double& appliedField) {
    TSweepInputs in;
    window.ClearPanel(TPanel::HMinMap);
    in.H0 = window.ReadReal(TParameter::InitialField);
    appliedField = StoreDouble(in.H0);
    in.N = CheckLatticeSize(window.ReadInteger(TParameter::LatticeSize),
                            window.ParameterText(TParameter::LatticeSize), capacity);
    in.StepCount = window.ReadInteger(TParameter::FieldSteps);
    const long double h0Again = window.ReadReal(TParameter::InitialField);
    in.Hmin = window.ReadReal(TParameter::MinimumField);
    in.FieldStep = StoreDouble(CheckedDivide(std::fabs(h0Again) + std::fabs(in.Hmin),
                                             static_cast<long double>(in.StepCount) * 0.5L));
    // A step that rounds to zero would repeat the same field for ever. With both limits
    // zero the frame stops the run with "Invalid floating point operation".
    if (in.FieldStep == 0.0 && !(h0Again == 0.0L && in.Hmin == 0.0L)) {
        throw CommandError(ZeroFieldStepMessage);
    }
    return in;
}

inline TSweepInputs ReadSweepInputs(TLatticeState& s, TCommandPort& window) {
    return ReadSweepInputs(window, s.Capacity(), s.AppliedField);
}

// The rest of the command, from the extremes' reset to the spins set back to +1.
// `fieldRule(state, i, j, n)` evaluates the exchange field of the initial pass (see
// hysteresissweep.h). The sweeper supplies the sweeps:
//   double Sweep(TSweepBranch branch, double h)  one field step's sweep at the field h;
//                                                returns the spin sum after it
//   void Finish()            after the last sweep: the maps as the visiting engine leaves them
//   void Abandon() noexcept  an exception is leaving the run: the maps as they stand
//                            after the last complete sweep
template <typename State, typename FieldRule, typename Sweeper>
void RunSweepSequence(State& s, TCommandPort& window, const TSweepInputs& in, FieldRule& fieldRule,
                      Sweeper& sweeper) {
    using namespace hysteresis_detail;
    const int n = in.N;
    const double fieldStep = in.FieldStep;

    s.MinMagnetization = 1.0;
    s.MaxMagnetization = 0.5;

    window.DrawLoopFrame();

    InitialPass(s, n, fieldRule);

    window.SetProgressRange(0, 100);
    s.UpSpinCount = 0;
    s.DownSpinCount = 0;

    // Both branches step while Hmin - step <= H <= H0 + step, bounds formed at
    // extended precision from the unrounded limits.
    const long double upperBound = in.H0 + fieldStep;
    const long double lowerBound = in.Hmin - fieldStep;
    const long double latticeSites = static_cast<long double>(n * n);
    double magnetization = 0.0;

    const auto fieldStepAt = [&](TSweepBranch branch) {
        const bool descending = branch == TSweepBranch::Descending;
        const double h = s.AppliedField;
        const double spinSum = sweeper.Sweep(branch, h);

        const double before = magnetization;
        (descending ? s.PrevMagnetizationDown : s.PrevMagnetizationUp) = before;
        magnetization = StoreDouble(CheckedDivide(spinSum, latticeSites));

        if (ProductNegative(before, magnetization)) {
            if (descending) {
                s.CoerciveFieldDown = StoreDouble((2.0L * h + fieldStep) / 2.0L);
            } else {
                s.CoerciveFieldUp = StoreDouble((2.0L * h - fieldStep) / 2.0L);
                window.WriteResult(TReadout::ExchangeBiasShift, ExchangeBiasShift(s));
                window.WriteResult(TReadout::Coercivity, Coercivity(s));
            }
        }
        ShowLoopPoint(s, window, in.H0, branch, h, magnetization);

        s.AppliedField = StoreDouble(descending ? static_cast<long double>(h) - fieldStep
                                                : static_cast<long double>(h) + fieldStep);
        window.SetSweepProgress(branch, s.AppliedField);
    };

    try {
        while (s.AppliedField <= upperBound && s.AppliedField >= lowerBound) {
            fieldStepAt(TSweepBranch::Descending);
        }
        ReportBranchEnd(s, window, TSweepBranch::Descending, n);
        s.UpSpinCount = CountSpins(s, n, 1.0);

        s.AppliedField = StoreDouble(in.Hmin);
        while (s.AppliedField >= lowerBound && s.AppliedField <= upperBound) {
            fieldStepAt(TSweepBranch::Ascending);
        }
        sweeper.Finish();
    } catch (...) {
        sweeper.Abandon();
        throw;
    }
    ReportBranchEnd(s, window, TSweepBranch::Ascending, n);
    s.DownSpinCount = CountSpins(s, n, -1.0);

    window.WriteResult(TReadout::UpFractionAtHmin,
                       static_cast<long double>(s.UpSpinCount) / latticeSites);
    window.WriteResult(TReadout::DownFractionAtHmax,
                       static_cast<long double>(s.DownSpinCount) / latticeSites);
    window.WriteResult(TReadout::OpenEnd, 1.0L - magnetization);

    ResetSpins(s, n);
}

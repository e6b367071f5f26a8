// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>

#include "checkedarith.h"
#include "latticesize.h"
#include "latticestate.h"
#include "neighboursum.h"
#include "windowport.h"

// The hysteresis sweep, parameterised by how a visit brings the exchange field of the
// visited site up to date. `fieldRule(state, i, j, n)` must leave ExchangeField(i, j)
// as the neighbour-sum rule gives it from the current spins and return it. The
// program evaluates just that entry; evaluating the whole map gives the same results.

inline constexpr const char* ZeroFieldStepMessage =
    "Field step is zero: use fewer steps or wider field limits";

namespace hysteresis_detail {

// Sign tests of a product of two doubles without forming it: negative means both
// nonzero and of opposite sign, positive both nonzero and of the same sign.
inline bool ProductNegative(double a, double b) {
    return (a < 0.0 && b > 0.0) || (a > 0.0 && b < 0.0);
}
inline bool ProductPositive(double a, double b) {
    return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0);
}

template <typename FieldRule>
void SweepLattice(TLatticeState& s, TWindowPort& window, TSweepBranch branch, int n, double h,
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
inline long double ExchangeBiasShift(const TLatticeState& s) {
    return (std::fabs(static_cast<long double>(s.CoerciveFieldDown)) - s.CoerciveFieldUp) * -0.5L;
}
inline long double Coercivity(const TLatticeState& s) {
    return std::fabs(static_cast<long double>(s.CoerciveFieldDown)) +
           std::fabs(static_cast<long double>(s.CoerciveFieldUp));
}
inline long double VerticalShift(const TLatticeState& s) {
    return ((1.0L - (1.0L - s.MaxMagnetization) * 0.5L) + s.MinMagnetization) * 0.5L;
}

}  // namespace hysteresis_detail

template <typename FieldRule>
void RunHysteresisSweep(TLatticeState& s, TWindowPort& window, FieldRule fieldRule) {
    using namespace hysteresis_detail;

    window.ClearPanel(TPanelShape::Shape4);

    const long double h0 = window.ReadReal(TEditBox::Edit4);
    s.AppliedField = StoreDouble(h0);
    const int n = CheckLatticeSize(window.ReadInteger(TEditBox::Edit5),
                                   window.BoxText(TEditBox::Edit5), s.Capacity());
    const std::int32_t stepCount = window.ReadInteger(TEditBox::Edit6);
    const long double h0Again = window.ReadReal(TEditBox::Edit4);
    const long double hmin = window.ReadReal(TEditBox::Edit10);
    const double fieldStep = StoreDouble(CheckedDivide(std::fabs(h0Again) + std::fabs(hmin),
                                                       static_cast<long double>(stepCount) * 0.5L));
    // A step that rounds to zero would repeat the same field for ever. With both limits
    // zero the frame stops the run with "Invalid floating point operation".
    if (fieldStep == 0.0 && !(h0Again == 0.0L && hmin == 0.0L)) {
        throw CommandError(ZeroFieldStepMessage);
    }

    s.MinMagnetization = 1.0;
    s.MaxMagnetization = 0.5;

    window.DrawLoopFrame();

    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const double field = fieldRule(s, i, j, n);
            const double local =
                StoreDouble(static_cast<long double>(field) + s.RandomField(i, j) + s.AppliedField);
            s.PrevLocalField(i, j) = local;
            s.LocalField(i, j) = local;
        }
    }

    window.SetProgressRange(0, 100);
    s.UpSpinCount = 0;
    s.DownSpinCount = 0;

    // Both branches step while Hmin - step <= H <= H0 + step, bounds formed at
    // extended precision from the unrounded limits.
    const long double upperBound = h0 + fieldStep;
    const long double lowerBound = hmin - fieldStep;
    const long double latticeSites = static_cast<long double>(n * n);
    double magnetization = 0.0;

    const auto fieldStepAt = [&](TSweepBranch branch) {
        const bool descending = branch == TSweepBranch::Descending;
        const double h = s.AppliedField;
        SweepLattice(s, window, branch, n, h, fieldRule);

        const double before = magnetization;
        (descending ? s.PrevMagnetizationDown : s.PrevMagnetizationUp) = before;
        magnetization = StoreDouble(CheckedDivide(SpinSum(s, n), latticeSites));

        if (ProductNegative(before, magnetization)) {
            if (descending) {
                s.CoerciveFieldDown = StoreDouble((2.0L * h + fieldStep) / 2.0L);
            } else {
                s.CoerciveFieldUp = StoreDouble((2.0L * h - fieldStep) / 2.0L);
                window.WriteResult(TReadoutBox::MaskEdit3, ExchangeBiasShift(s));
                window.WriteResult(TReadoutBox::MaskEdit4, Coercivity(s));
            }
        }
        if (!descending) {
            if (magnetization < s.MinMagnetization) {
                s.MinMagnetization = magnetization;
            }
            if (magnetization > s.MaxMagnetization && !(h0 > h)) {
                s.MaxMagnetization = magnetization;
                window.WriteResult(TReadoutBox::MaskEdit5, VerticalShift(s));
            }
        }

        window.WriteResult(TReadoutBox::MaskEdit2, magnetization);
        window.WriteResult(TReadoutBox::MaskEdit1, h);
        window.PlotLoopPoint(h, magnetization);

        s.AppliedField = StoreDouble(descending ? static_cast<long double>(h) - fieldStep
                                                : static_cast<long double>(h) + fieldStep);
        window.SetSweepProgress(branch, s.AppliedField);
    };

    while (s.AppliedField <= upperBound && s.AppliedField >= lowerBound) {
        fieldStepAt(TSweepBranch::Descending);
    }
    window.BranchEnded(TSweepBranch::Descending, s.Spin, n);
    s.UpSpinCount = CountSpins(s, n, 1.0);

    s.AppliedField = StoreDouble(hmin);
    while (s.AppliedField >= lowerBound && s.AppliedField <= upperBound) {
        fieldStepAt(TSweepBranch::Ascending);
    }
    window.BranchEnded(TSweepBranch::Ascending, s.Spin, n);
    s.DownSpinCount = CountSpins(s, n, -1.0);

    window.WriteResult(TReadoutBox::MaskEdit7,
                       static_cast<long double>(s.UpSpinCount) / latticeSites);
    window.WriteResult(TReadoutBox::MaskEdit8,
                       static_cast<long double>(s.DownSpinCount) / latticeSites);
    window.WriteResult(TReadoutBox::MaskEdit6, 1.0L - magnetization);

    FillBlock(s.Spin, n, 1.0);
}

// SPDX-License-Identifier: MIT
#pragma once

#include "checkedarith.h"
#include "commandport.h"
#include "latticestate.h"

// The window's lattice: the terms in the rule's order (previous in row, next in row,
// previous row, next row) read straight from the row-major maps, each row's pointers
// formed once. Measured against the generic visit of every site (AMD EPYC VM, 2 shared
// cores, bench BM_VisitingSweep/300: 300 x 300 sites, 302 sweeps): 150 ms a run against
// 260 to 280 ms, 1.8 times as fast.

namespace interior_run_detail {

struct TRows {
    double* Spin;
    double* Prev;
    double* Local;
    double* ExchangeField;
    const double* Random;
    const double* Exchange;
    const double* ExchangeUp;  // row i - 1
    const double* SpinUp;
    const double* ExchangeDown;  // row i + 1
    const double* SpinDown;
};

}  // namespace interior_run_detail

template <bool Descending, bool Painted>
inline long VisitInteriorRun(TLatticeState& s, TCommandPort& window, int, int i, int first,
                             int last, double h) {
    using hysteresis_detail::ProductNegative;
    using hysteresis_detail::ProductPositive;
    using interior_run_detail::TRows;
    constexpr TMapPanel panel = Descending ? TMapPanel::HMin : TMapPanel::HMax;
    const std::size_t stride = static_cast<std::size_t>(s.Capacity());
    const std::size_t row = s.Index(i, 1);
    const TRows r{s.Spin.Values.data() + row,
                  s.PrevLocalField.Values.data() + row,
                  s.LocalField.Values.data() + row,
                  s.ExchangeField.Values.data() + row,
                  s.RandomField.Values.data() + row,
                  s.Exchange.Values.data() + row,
                  s.Exchange.Values.data() + row - stride,
                  s.Spin.Values.data() + row - stride,
                  s.Exchange.Values.data() + row + stride,
                  s.Spin.Values.data() + row + stride};
    long spinSum = 0;
    // Column j is offset c = j - 1 of the row.
    for (int c = first - 1; c <= last - 1; ++c) {
        // Going down a zero product keeps the spin; going up it reverses it.
        const bool flip = Descending ? ProductNegative(r.Prev[c], r.Local[c])
                                     : !ProductPositive(r.Prev[c], r.Local[c]);
        if (flip) {
            r.Spin[c] = -r.Spin[c];
        }
        r.Prev[c] = r.Local[c];
        const long double sum = static_cast<long double>(r.Exchange[c - 1]) * r.Spin[c - 1] +
                                static_cast<long double>(r.Exchange[c + 1]) * r.Spin[c + 1] +
                                static_cast<long double>(r.ExchangeUp[c]) * r.SpinUp[c] +
                                static_cast<long double>(r.ExchangeDown[c]) * r.SpinDown[c];
        const double field = StoreDouble(sum);
        r.ExchangeField[c] = field;
        r.Local[c] = StoreDouble(static_cast<long double>(field) + r.Random[c] + h);
        if constexpr (Painted) {
            if (r.Spin[c] == 1.0) {
                window.PaintCell(panel, i, c + 1, TCellColour::Black);
            } else if (r.Spin[c] == -1.0) {
                window.PaintCell(panel, i, c + 1, TCellColour::Yellow);
            }
        }
        spinSum += static_cast<int>(r.Spin[c]);
    }
    return spinSum;
}

// SPDX-License-Identifier: MIT
#include <algorithm>

#include "hysteresissweep.h"

// The visiting sweep with the program's rule, written for speed: each row's pointers
// are formed once, interior sites are summed in place with the terms in the rule's
// order (previous in row, next in row, previous row, next row), the boundary sites
// go through ExchangeFieldAt, and the part of a row beyond the painted corner makes
// no window call, so nothing there has to be reloaded after one. Every visit keeps
// the command's order of operations and its rounding points.

namespace hysteresis_detail {
namespace {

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

// The first two steps of a visit: the flip decision and the shift of the local field.
template <bool Descending>
inline void DecideAndShift(double& spin, double& prev, double local) {
    // Going down a zero product keeps the spin; going up it reverses it.
    const bool flip = Descending ? ProductNegative(prev, local) : !ProductPositive(prev, local);
    if (flip) {
        spin = -spin;
    }
    prev = local;
}

inline void Paint(TCommandPort& window, TMapPanel panel, int i, int j, double spin) {
    if (spin == 1.0) {
        window.PaintCell(panel, i, j, TCellColour::Black);
    } else if (spin == -1.0) {
        window.PaintCell(panel, i, j, TCellColour::Yellow);
    }
}

// Interior sites (i, first + 1) .. (i, last + 1), columns counted from 0.
template <bool Descending, bool Painted>
long InteriorRun(const TRows& r, int first, int last, double h, TCommandPort& window,
                 TMapPanel panel, int i) {
    long spinSum = 0;
    for (int c = first; c <= last; ++c) {
        DecideAndShift<Descending>(r.Spin[c], r.Prev[c], r.Local[c]);
        const long double sum = static_cast<long double>(r.Exchange[c - 1]) * r.Spin[c - 1] +
                                static_cast<long double>(r.Exchange[c + 1]) * r.Spin[c + 1] +
                                static_cast<long double>(r.ExchangeUp[c]) * r.SpinUp[c] +
                                static_cast<long double>(r.ExchangeDown[c]) * r.SpinDown[c];
        const double field = StoreDouble(sum);
        r.ExchangeField[c] = field;
        r.Local[c] = StoreDouble(static_cast<long double>(field) + r.Random[c] + h);
        if constexpr (Painted) {
            Paint(window, panel, i, c + 1, r.Spin[c]);
        }
        spinSum += static_cast<int>(r.Spin[c]);
    }
    return spinSum;
}

template <bool Descending>
double SweepRows(TLatticeState& s, TCommandPort& window, int n, double h) {
    const TMapPanel panel = Descending ? TMapPanel::HMin : TMapPanel::HMax;
    const std::size_t stride = static_cast<std::size_t>(s.Capacity());
    double* const spin = s.Spin.Values.data();
    double* const prev = s.PrevLocalField.Values.data();
    double* const local = s.LocalField.Values.data();
    double* const exchangeField = s.ExchangeField.Values.data();
    const double* const random = s.RandomField.Values.data();
    const double* const exchange = s.Exchange.Values.data();
    const int paintedColumns = std::min(n, PaintedSites);

    // The sum of the spins after the sweep, added as each site's visit leaves it:
    // no later visit of the sweep changes that spin.
    long spinSum = 0;
    for (int i = 1; i <= n; ++i) {
        const std::size_t row = static_cast<std::size_t>(i - 1) * stride;  // (i, 1)
        const int painted = i <= PaintedSites ? paintedColumns : 0;
        const auto visitBoundary = [&](int j) {
            const std::size_t k = row + static_cast<std::size_t>(j - 1);
            DecideAndShift<Descending>(spin[k], prev[k], local[k]);
            const double field = ExchangeFieldAt(s, i, j, n);
            exchangeField[k] = field;
            local[k] = StoreDouble(static_cast<long double>(field) + random[k] + h);
            if (j <= painted) {
                Paint(window, panel, i, j, spin[k]);
            }
            spinSum += static_cast<int>(spin[k]);
        };
        if (i == 1 || i == n) {
            for (int j = 1; j <= n; ++j) {
                visitBoundary(j);
            }
            continue;
        }
        // 1 < i < n, so n >= 3 and the rows above and below exist.
        const TRows rows{spin + row,
                         prev + row,
                         local + row,
                         exchangeField + row,
                         random + row,
                         exchange + row,
                         exchange + row - stride,
                         spin + row - stride,
                         exchange + row + stride,
                         spin + row + stride};
        visitBoundary(1);
        // Interior columns 2..n-1 are offsets 1..n-2; the painted ones end at painted - 1.
        const int lastPainted = std::min(n - 2, painted - 1);
        spinSum += InteriorRun<Descending, true>(rows, 1, lastPainted, h, window, panel, i);
        spinSum += InteriorRun<Descending, false>(rows, std::max(1, lastPainted + 1), n - 2, h,
                                                  window, panel, i);
        visitBoundary(n);
    }
    return static_cast<double>(spinSum);
}

}  // namespace

double SweepLatticeAndSum(TLatticeState& s, TCommandPort& window, TSweepBranch branch, int n,
                          double h, const TSingleEntryRule&) {
    return branch == TSweepBranch::Descending ? SweepRows<true>(s, window, n, h)
                                              : SweepRows<false>(s, window, n, h);
}

}  // namespace hysteresis_detail

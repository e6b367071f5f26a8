// SPDX-License-Identifier: MIT
#pragma once

#include "boundarycopy.h"
#include "checkedarith.h"
#include "latticestate.h"

// The neighbour-sum rule: for a site, the sum over its lattice neighbours of the
// neighbour's exchange constant times the neighbour's spin. Row 1 and column 1 lack
// the neighbours outside; row N and column N copy row 1 and column 1.
//
// Terms are formed and added left to right at extended precision and the sum is
// rounded to double once, when it is stored.

namespace neighbour_sum_detail {

// The field form's term of neighbour n = (i, j): Exchange[n] x Spin[n]. The energy
// form multiplies each term by the evaluated site's spin as a third factor.
template <bool Energy>
inline long double Term(const TLatticeState& s, int i, int j, double siteSpin) {
    const long double term = static_cast<long double>(s.Exchange(i, j)) * s.Spin(i, j);
    if constexpr (Energy) {
        return term * siteSpin;
    } else {
        return term;
    }
}

// The sum of a generated site (cases 1, 5, 7 and 9), in the order of its terms:
// corner: next in row + next row; first row: next in row + next row + previous in
// row; first column: next in row + next row + previous row; interior: previous in
// row + next in row + previous row + next row.
template <bool Energy = false>
inline long double GeneratedSum(const TLatticeState& s, int i, int j) {
    const double own = Energy ? s.Spin(i, j) : 1.0;
    const auto term = [&](int ni, int nj) { return Term<Energy>(s, ni, nj, own); };
    if (i == 1 && j == 1) {
        return term(1, 2) + term(2, 1);
    }
    if (i == 1) {
        return term(1, j + 1) + term(2, j) + term(1, j - 1);
    }
    if (j == 1) {
        return term(i, 2) + term(i + 1, 1) + term(i - 1, 1);
    }
    return term(i, j - 1) + term(i, j + 1) + term(i - 1, j) + term(i + 1, j);
}

}  // namespace neighbour_sum_detail

// The exchange field that site (i, j) takes, evaluated from the current spins; a copy
// site gets the value of the site it copies, evaluated now.
inline double ExchangeFieldAt(const TLatticeState& s, int i, int j, int n) {
    if (i > 1 && i < n && j > 1 && j < n) [[likely]] {
        // Interior: previous in row + next in row + previous row + next row, read
        // straight from the row-major storage.
        const std::size_t k = s.Spin.Index(i, j);
        const std::size_t row = static_cast<std::size_t>(s.Capacity());
        const double* exchange = s.Exchange.Values.data();
        const double* spin = s.Spin.Values.data();
        const auto term = [&](std::size_t at) {
            return static_cast<long double>(exchange[at]) * spin[at];
        };
        return StoreDouble(term(k - 1) + term(k + 1) + term(k - row) + term(k + row));
    }
    const TSite source = CopySource(i, j, n);
    return StoreDouble(neighbour_sum_detail::GeneratedSum(s, source.I, source.J));
}

// Whole-map passes over 1..N x 1..N in sweep order.
void EvaluateExchangeField(TLatticeState& s, int n);
void EvaluateExchangeEnergy(TLatticeState& s, int n);

inline double TLatticeState::UpdateExchangeField(int i, int j, int n) {
    const double field = ExchangeFieldAt(*this, i, j, n);
    ExchangeField(i, j) = field;
    return field;
}

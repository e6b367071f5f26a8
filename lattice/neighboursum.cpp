// SPDX-License-Identifier: MIT
#include "neighboursum.h"

using neighbour_sum_detail::GeneratedSum;

void EvaluateExchangeField(TLatticeState& s, int n) {
    // GeneratedSum reads Exchange and Spin, not the map being filled, so entries already written
    // cannot affect later ones.
    FillWithBoundaryCopy(s.ExchangeField, n,
                         [&](int i, int j) { return StoreDouble(GeneratedSum(s, i, j)); });
}

void EvaluateExchangeEnergy(TLatticeState& s, int n) {
    // Each term holds two spins, so reversing the whole lattice leaves these energies unchanged.
    FillWithBoundaryCopy(s.ExchangeEnergy, n,
                         [&](int i, int j) { return StoreDouble(GeneratedSum<true>(s, i, j)); });
}

void TLatticeState::FormExchangeEnergies(int n) {
    EvaluateExchangeEnergy(*this, n);
}

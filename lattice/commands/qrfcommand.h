// SPDX-License-Identifier: MIT
#pragma once

#include "boundarycopy.h"
#include "checkedarith.h"
#include "commandport.h"
#include "latticestorage.h"
#include "normaldeviate.h"
#include "uniformgenerator.h"

// "Run QRF Fields" on any lattice storage: the sites of the last exchange command's size
// (none when it is 0 or less) are cleared, then every generated site gets a normal deviate,
// the standard deviation read afresh for each, and every copy site its source's field.
template <LatticeStorage Lattice>
void RunQrfCommandOn(Lattice& lattice, TCommandPort& window, TUniformGenerator& generator) {
    window.ClearPanel(TPanel::HMaxMap);
    const int n = lattice.LatticeSize;
    lattice.ClearRandomFields(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const TSite source = CopySource(i, j, n);
            if (source == TSite{i, j}) {
                const long double standardDeviation =
                    window.ReadReal(TParameter::StandardDeviation);
                lattice.SetRandomField(
                    i, j, StoreDouble(NormalDeviate(generator, 0.0L, standardDeviation)));
            } else {
                lattice.SetRandomField(i, j, lattice.RandomFieldAt(source.I, source.J));
            }
        }
    }
}

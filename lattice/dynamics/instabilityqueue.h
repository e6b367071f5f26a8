// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "fieldlattice.h"
#include "indexedheap.h"

// The spins that the moving field can make unstable, in the order it does. Going down
// only +1 spins can become unstable (L falls with H), going up only -1 spins; every other
// spin stays stable until a neighbour reverses. A spin s with bias b = E + h is unstable
// at H when s x (b + H), rounded as L is, is negative, so s x b orders them: the smaller,
// the sooner. The key is s x b rounded to double; sites of equal key are settled exactly.
class TInstabilityQueue {
public:
    explicit TInstabilityQueue(TFieldLattice& lattice);

    // Queues every site whose spin is `orientation` (+1 going down, -1 going up).
    void Build(double orientation);
    // After the site's spin or exchange field changed.
    void Refresh(int site);

    // Removes every queued site unstable at h and appends it to `unstable`.
    void TakeUnstable(double h, std::vector<int>& unstable);

    // The first field, moving from the stable state in the branch's direction, at which
    // a queued site is unstable; nothing when the queue is empty.
    std::optional<double> NextField();

private:
    double Key(int site) const;
    // The first field at which a queued site is unstable.
    double FirstUnstableField(int site) const;

    TFieldLattice& Lattice;
    TIndexedHeap Heap;
    double Orientation = 1.0;
    std::vector<int> Aside;
};

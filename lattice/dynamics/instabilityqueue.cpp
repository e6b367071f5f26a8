// SPDX-License-Identifier: MIT
#include "instabilityqueue.h"

#include <cmath>
#include <limits>

TInstabilityQueue::TInstabilityQueue(TFieldLattice& lattice)
    : Lattice(lattice), Heap(lattice.Sites()) {}

double TInstabilityQueue::Key(int site) const {
    return Orientation * static_cast<double>(Lattice.Bias(site));
}

void TInstabilityQueue::Build(double orientation) {
    Orientation = orientation;
    std::vector<std::pair<int, double>> entries;
    for (int site = 0; site < Lattice.Sites(); ++site) {
        if (Lattice.Spin(site) == Orientation) {
            entries.emplace_back(site, Key(site));
        }
    }
    Heap.Assign(entries);
}

void TInstabilityQueue::Refresh(int site) {
    if (Lattice.Spin(site) == Orientation) {
        Heap.Set(site, Key(site));
    } else {
        Heap.Remove(site);
    }
}

// Unstable sites have smaller biases than stable ones, so keys of unstable sites never
// exceed the key of the first stable site met; the sites that share that key are checked
// one by one and the stable ones put back.
void TInstabilityQueue::TakeUnstable(double h, std::vector<int>& unstable) {
    Aside.clear();
    bool stableMet = false;
    double stableKey = 0.0;
    while (!Heap.Empty() && !(stableMet && Heap.TopKey() > stableKey)) {
        const int site = Heap.Top();
        const double key = Heap.TopKey();
        Heap.Remove(site);
        if (Lattice.Unstable(site, h)) {
            unstable.push_back(site);
        } else {
            if (!stableMet) {
                stableMet = true;
                stableKey = key;
            }
            Aside.push_back(site);
        }
    }
    for (int site : Aside) {
        Heap.Set(site, Key(site));
    }
}

// L = 0 at H = -b; rounding may leave L at zero or on the stable side there, so the field
// moves on by single steps of the double grid until the spin is unstable.
double TInstabilityQueue::FirstUnstableField(int site) const {
    const double toward = -Orientation * std::numeric_limits<double>::infinity();
    double h = -Orientation * Key(site);
    while (!Lattice.Unstable(site, h)) {
        h = std::nextafter(h, toward);
    }
    return h;
}

std::optional<double> TInstabilityQueue::NextField() {
    if (Heap.Empty()) {
        return std::nullopt;
    }
    // Sites of one key may differ below the key's rounding: the first of them decides.
    Aside.clear();
    const double key = Heap.TopKey();
    std::optional<double> first;
    while (!Heap.Empty() && Heap.TopKey() == key) {
        const int site = Heap.Top();
        Heap.Remove(site);
        Aside.push_back(site);
        const double h = FirstUnstableField(site);
        if (!first || Orientation * h > Orientation * *first) {
            first = h;
        }
    }
    for (int site : Aside) {
        Heap.Set(site, key);
    }
    return first;
}

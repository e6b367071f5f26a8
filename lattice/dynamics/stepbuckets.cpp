// SPDX-License-Identifier: MIT
#include "stepbuckets.h"

#include <stdexcept>

TStepBuckets::TStepBuckets(TFieldLattice& lattice)
    : Lattice(lattice),
      Due(static_cast<std::size_t>(lattice.Sites()), -1),
      Previous(Due.size(), -1),
      Following(Due.size(), -1) {}

void TStepBuckets::Build(double orientation, const std::vector<double>& fields) {
    Orientation = orientation;
    Fields = fields.data();
    Count = static_cast<int>(fields.size());
    Current = -1;
    Head.assign(fields.size(), -1);
    for (int site = 0; site < Lattice.Sites(); ++site) {
        Due[site] = -1;
        if (Lattice.Spin(site) == Orientation) {
            const int step = FirstUnstableStep(site);
            if (step < Count) {
                Link(site, step);
            }
        }
    }
}

// L = (E + h) + H rounded to double is monotone in H, and H is monotone in the step, so
// once unstable a queued spin stays unstable for the rest of the branch: bisection finds
// the first step.
int TStepBuckets::FirstUnstableStep(int site) const {
    const long double bias = Lattice.Bias(site);
    const auto unstable = [&](int step) {
        const double local = TFieldLattice::LocalField(bias, Fields[step]);
        return Orientation > 0.0 ? local < 0.0 : local > 0.0;
    };
    int stable = Current;  // the lattice is stable at the current step
    int first = Count;     // beyond the branch
    // The grid's guess: the fields are evenly spaced up to rounding, so L changes sign
    // near step (H* - H_0) / (H_1 - H_0) with H* = -(E + h); tested there and just before,
    // and bisection only where the guess is off.
    if (Count >= 2 && first - stable > 2) {
        const double spacing = Fields[1] - Fields[0];
        const double guess = (static_cast<double>(-bias) - Fields[0]) / spacing;
        if (guess > stable + 1 && guess < first - 1) {
            const int k = static_cast<int>(guess) + 1;  // stable + 2 .. first - 1
            if (unstable(k)) {
                first = k;
                if (!unstable(k - 1)) {
                    return k;
                }
                first = k - 1;
            } else {
                stable = k;
            }
        }
    }
    while (first - stable > 1) {
        const int middle = stable + (first - stable) / 2;
        (unstable(middle) ? first : stable) = middle;
    }
    return first;
}

void TStepBuckets::Link(int site, int step) {
    Due[site] = step;
    Previous[site] = -1;
    Following[site] = Head[step];
    if (Head[step] >= 0) {
        Previous[Head[step]] = site;
    }
    Head[step] = site;
}

void TStepBuckets::Unlink(int site) {
    const int step = Due[site];
    if (step < 0) {
        return;
    }
    const int before = Previous[site];
    const int after = Following[site];
    (before >= 0 ? Following[before] : Head[step]) = after;
    if (after >= 0) {
        Previous[after] = before;
    }
    Due[site] = -1;
}

void TStepBuckets::Refresh(int site) {
    const int step = Lattice.Spin(site) == Orientation ? FirstUnstableStep(site) : Count;
    if (step == Due[site]) {
        return;
    }
    Unlink(site);
    if (step < Count) {
        Link(site, step);
    }
}

void TStepBuckets::TakeUnstable(double h, std::vector<int>& unstable) {
    if (Current + 1 >= Count || Fields[Current + 1] != h) {
        throw std::logic_error("the relaxed dynamics moved off their branch's fields");
    }
    ++Current;
    for (int site = Head[Current]; site >= 0; site = Following[site]) {
        Due[site] = -1;
        unstable.push_back(site);
    }
    Head[Current] = -1;
}

// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <utility>
#include <vector>

#include "commandport.h"
#include "spinbits.h"

// What a field protocol needs of a zero-temperature dynamics that holds a prepared
// lattice. The protocols are written once over it, so any storage of the relaxed and
// adiabatic dynamics that gives their results can run them.
//   Begin()              the lattice as the loops start it: every spin +1 (with the aligned
//                        start, relaxed at H0)
//   StartBranch(b, f)    a branch in direction b that moves through the fields f in order
//                        (monotone along b); it moves to f[0] at once, the field the lattice
//                        is at (or, after Begin, H0)
//   MoveTo(h)            the next field of the branch: the relaxed dynamics relax at h, the
//                        adiabatic ones take every avalanche up to h
//   SpinSum(), Sites()   the sum of the spins and their number
//   Save(s), Restore(s)  the spins, a bit a site; Restore comes back to a saved state, after
//                        which a branch must start again
template <typename D>
concept ProtocolDynamics = requires(D& dynamics, const D& held, TSweepBranch branch,
                                    const std::vector<double>& fields, double h, TSpinBits& saved) {
    dynamics.Begin();
    dynamics.StartBranch(branch, fields);
    dynamics.MoveTo(h);
    { held.SpinSum() } -> std::same_as<long long>;
    { held.Sites() } -> std::same_as<int>;
    held.Save(saved);
    dynamics.Restore(std::as_const(saved));
};

// The magnetization per spin, rounded once to double as the loops round theirs.
template <ProtocolDynamics D>
double Magnetization(const D& dynamics) {
    return static_cast<double>(static_cast<long double>(dynamics.SpinSum()) / dynamics.Sites());
}

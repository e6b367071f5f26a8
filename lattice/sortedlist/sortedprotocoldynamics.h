// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "dynamicsoptions.h"
#include "protocoldynamics.h"
#include "sortedlistlattice.h"

// The field protocols' dynamics (protocoldynamics.h) on the sorted-list lattice the loops
// ran on: the relaxed dynamics relax at each field of a branch, the adiabatic ones take
// every avalanche up to it, each relaxing where its branch starts, as the loops do.
class TSortedProtocolDynamics {
public:
    // H0 as stored: where the aligned start relaxes.
    TSortedProtocolDynamics(TSortedListLattice& lattice, const TDynamicsOptions& options,
                            double initialField);

    void Begin();
    void StartBranch(TSweepBranch branch, const std::vector<double>& fields);
    void MoveTo(double h);
    long long SpinSum() const { return Lattice.SpinSum(); }
    int Sites() const { return Lattice.Sites().Size() * Lattice.Sites().Size(); }
    void Save(TSpinBits& saved) const;
    void Restore(const TSpinBits& saved);

private:
    // Sets every spin from `up(site in sweep order)`.
    template <typename Up>
    void SetSpins(Up&& up);

    TSortedListLattice& Lattice;
    TDynamics Dynamics;
    TStart Start;
    double InitialField;
};

static_assert(ProtocolDynamics<TSortedProtocolDynamics>);

// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "dynamicsoptions.h"
#include "protocoldynamics.h"
#include "stablelattice.h"

// The protocols' dynamics (protocoldynamics.h) over the stable lattice of the relaxed and
// adiabatic loops, so that a protocol's branches move the field exactly as the loops'
// branches do: the relaxed dynamics step through the branch's fields with the queue by
// step, the adiabatic ones from one instability to the next with the queue of thresholds,
// each relaxing where its branch starts.
class TStableDynamics {
public:
    // The lattice the two preparing commands left in `state`, of n x n sites; H0 as stored.
    TStableDynamics(TLatticeState& state, int n, const TDynamicsOptions& options,
                    double initialField);

    void Begin();
    void StartBranch(TSweepBranch branch, const std::vector<double>& fields);
    void MoveTo(double h);
    long long SpinSum() const { return Lattice.SpinSum() + SumCorrection; }
    int Sites() const { return Size * Size; }
    void Save(TSpinBits& saved) const;
    void Restore(const TSpinBits& saved);

private:
    // Sets every spin from `up` and counts them again.
    template <typename Up>
    void SetSpins(Up&& up);

    TLatticeState& State;
    int Size;
    TDynamics Dynamics;
    TStart Start;
    double InitialField;
    TStableLattice Lattice;
    // The fields of the relaxed dynamics' branch, which the queue by step reads.
    std::vector<double> Fields;
    // The stable lattice counts the spins it reverses; spins set from outside change the
    // sum by this much.
    long long SumCorrection = 0;
};

static_assert(ProtocolDynamics<TStableDynamics>);

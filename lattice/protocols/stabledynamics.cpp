// SPDX-License-Identifier: MIT
#include "stabledynamics.h"

// Drives a stable lattice through a protocol's branches while keeping a spin total that survives
// spins written from outside. Begin and Restore store every spin straight into the shared state
// through SetSpins, which then refreshes the correction that SpinSum adds. StartBranch gives the
// lattice its branch and relaxes it at the first field, and MoveTo carries on from there.
TStableDynamics::TStableDynamics(TLatticeState& state, int n, const TDynamicsOptions& options,
                                 double initialField)
    : State(state),
      Size(n),
      Dynamics(options.Dynamics),
      Start(options.Start),
      InitialField(initialField),
      Lattice(state, n, options.Edges) {}

template <typename Up>
void TStableDynamics::SetSpins(Up&& up) {
    long long sum = 0;
    std::size_t site = 0;
    for (int i = 1; i <= Size; ++i) {
        double* row = &State.Spin.Values[State.Spin.Index(i, 1)];
        for (int j = 0; j < Size; ++j, ++site) {
            row[j] = up(site) ? 1.0 : -1.0;
            sum += static_cast<long long>(row[j]);
        }
    }
    // With 4 sites set to +1 and the lattice's own count at -2, this becomes 6, so SpinSum gives 4
    // and still follows later reversals.
    SumCorrection = sum - Lattice.SpinSum();
}

// As the relaxed and adiabatic loops start: the spins the preparation left, every one +1,
// and with the aligned start relaxed at H0 on the queue of thresholds.
void TStableDynamics::Begin() {
    SetSpins([](std::size_t) { return true; });
    if (Start == TStart::Aligned) {
        Lattice.StartBranch(TSweepBranch::Descending);
        Lattice.MoveTo(InitialField);
    }
}

void TStableDynamics::StartBranch(TSweepBranch branch, const std::vector<double>& fields) {
    if (Dynamics == TDynamics::Adiabatic) {
        Lattice.StartBranch(branch);
    } else {
        // A copy of its own, since the caller's vector may be a temporary, as RunFieldSequence's
        // first one is.
        Fields = fields;
        Lattice.StartBranch(branch, Fields);
    }
    // `fields` must not be empty.
    Lattice.MoveTo(fields.front());
}

void TStableDynamics::MoveTo(double h) {
    if (Dynamics != TDynamics::Adiabatic) {
        Lattice.MoveTo(h);
        return;
    }
    // Each move may shift the next instability, so it is asked for afresh until none is left for
    // h.
    while (const std::optional<double> next = Lattice.NextInstability(h)) {
        Lattice.MoveTo(*next);
    }
}

void TStableDynamics::Save(TSpinBits& saved) const {
    saved.Resize(static_cast<std::size_t>(Sites()));
    std::size_t site = 0;
    for (int i = 1; i <= Size; ++i) {
        const double* row = &State.Spin.Values[State.Spin.Index(i, 1)];
        for (int j = 0; j < Size; ++j, ++site) {
            saved.Set(site, row[j] > 0.0);
        }
    }
}

void TStableDynamics::Restore(const TSpinBits& saved) {
    SetSpins([&](std::size_t site) { return saved.Up(site); });
}

// SPDX-License-Identifier: MIT
#include "sortedprotocoldynamics.h"

#include "sortedlistfault.h"

// Drives a sorted-list lattice through field protocols by writing spins into its sites and moving
// its field. Begin sets the starting state, StartBranch relaxes at a branch's first field, and
// MoveTo then follows the later fields. Save and Restore number the sites in the same ForEachSite
// order, so a saved state fits only a lattice of the same size.
TSortedProtocolDynamics::TSortedProtocolDynamics(TSortedListLattice& lattice,
                                                 const TDynamicsOptions& options,
                                                 double initialField)
    : Lattice(lattice),
      Dynamics(options.Dynamics),
      Start(options.Start),
      InitialField(initialField) {
    Lattice.StopShapes();  // the protocols keep no avalanches
}

template <typename Up>
void TSortedProtocolDynamics::SetSpins(Up&& up) {
    TEnvironmentSites& sites = Lattice.Sites();
    std::size_t number = 0;
    sites.ForEachSite([&](std::size_t site) { sites.SetDown(site, !up(number++)); });
    // The loop above writes the sites directly, so the spins are counted again afterwards, except
    // under the RestoreKeepsTheSum setting.
    if (SortedListFault != TSortedListFault::RestoreKeepsTheSum) {
        Lattice.CountSpins();
    }
}

// As the loops start: every spin +1, and with the aligned start relaxed at H0.
void TSortedProtocolDynamics::Begin() {
    SetSpins([](std::size_t) { return true; });
    if (Start == TStart::Aligned) {
        Lattice.StartBranch(TSweepBranch::Descending);
        Lattice.MoveTo(InitialField);
    }
}

void TSortedProtocolDynamics::StartBranch(TSweepBranch branch, const std::vector<double>& fields) {
    Lattice.StartBranch(branch);
    // Needs a non-empty `fields`; both kinds of dynamics relax here in one move.
    Lattice.MoveTo(fields.front());
}

void TSortedProtocolDynamics::MoveTo(double h) {
    if (Dynamics != TDynamics::Adiabatic) {
        Lattice.MoveTo(h);
        return;
    }
    // Each pass moves only to the next instability, so the lattice is not moved on to h once none
    // is left.
    while (const std::optional<double> next = Lattice.NextInstability(h)) {
        Lattice.MoveTo(*next);
    }
}

void TSortedProtocolDynamics::Save(TSpinBits& saved) const {
    const TEnvironmentSites& sites = Lattice.Sites();
    saved.Resize(static_cast<std::size_t>(Sites()));
    std::size_t number = 0;
    sites.ForEachSite([&](std::size_t site) { saved.Set(number++, !sites.Down(site)); });
}

void TSortedProtocolDynamics::Restore(const TSpinBits& saved) {
    SetSpins([&](std::size_t number) { return saved.Up(number); });
}

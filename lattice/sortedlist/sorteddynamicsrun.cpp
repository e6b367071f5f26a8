// SPDX-License-Identifier: MIT
#include "sorteddynamicsrun.h"

#include "adiabaticloop.h"
#include "checkedarith.h"
#include "firstloop.h"
#include "sweepsequence.h"

namespace {

// The sweeps of the "Run" sequence, each one a move of the field and a relaxation.
struct TSortedRelaxingSweeper {
    TSortedListLattice& Lattice;
    // Empty until the first sweep, so that sweep starts its branch whichever one it is.
    std::optional<TSweepBranch> Branch;

    double Sweep(TSweepBranch branch, double h) {
        // StartBranch runs only when the branch changes, and before the move; further sweeps of
        // the same branch go straight to MoveTo.
        if (Branch != branch) {
            Branch = branch;
            Lattice.StartBranch(branch);
        }
        Lattice.MoveTo(h);
        return static_cast<double>(Lattice.SpinSum());
    }
    void Finish() {}
    void Abandon() noexcept {}
};

}  // namespace

TSortedDynamicsRun::TSortedDynamicsRun(TCompactLattice& lattice, int n,
                                       const TDynamicsOptions& options, int capacity)
    : Sites(lattice, n, options.Edges), Options(options), Capacity(capacity) {
    // State keeps a pointer to this object's own member, so Sites must stay in place while State
    // is in use.
    State.Sites = &Sites;
    Record.KeepEach = options.KeepAvalanches;
}

void TSortedDynamicsRun::RunLoop(TCommandPort& window, int loop, bool reportsSpins) {
    State.ReportsSpins = reportsSpins;
    const TSweepInputs in = ReadSweepInputs(window, Capacity, State.AppliedField);
    // Built in the first loop, from that loop's inputs; later loops carry on with the same lattice
    // and skip the preparation.
    if (!Lattice) {
        Lattice.emplace(Sites);
        PrepareFirstLoop(*Lattice, Options, in);
    }
    if (Options.Dynamics == TDynamics::Adiabatic) {
        RunAdiabaticLoop(State, window, in, *Lattice, loop, Record);
        return;
    }
    TSortedRelaxingSweeper sweeper{*Lattice, std::nullopt};
    TNoInitialPass rule;
    RunSweepSequence(State, window, in, rule, sweeper);
}

std::vector<std::int8_t> TSortedDynamicsRun::SpinEntries(int n) const {
    std::vector<std::int8_t> spins;
    spins.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // Entries are packed by n, not by the storage stride: with n = 3 in storage 4 wide,
            // site (2, 1) is read at index 4 and becomes entry 3.
            spins.push_back(Sites.Down(Sites.IndexOf(i, j)) ? std::int8_t{-1} : std::int8_t{1});
        }
    }
    return spins;
}

// SPDX-License-Identifier: MIT
#include "dynamicsrun.h"

#include <vector>

#include "adiabaticloop.h"
#include "firstloop.h"
#include "branchfields.h"
#include "singleentryrule.h"
#include "sweepsequence.h"

namespace {

// The sweeps of the "Run" sequence, each one a relaxation at the step's field. The
// sequence sets every spin back to +1 when it ends; the spins it ended with are kept and
// put back afterwards, so that the next loop starts from them.
struct TRelaxingSweeper {
    TStableLattice& Lattice;
    // The fields each branch steps through, when they could be formed ahead.
    TBranchFields Fields;
    std::optional<TSweepBranch> Branch;
    std::vector<double> Ended;

    double Sweep(TSweepBranch branch, double h) {
        if (Branch != branch) {
            Branch = branch;
            if (Fields.Complete) {
                Lattice.StartBranch(branch, Fields.Of(branch));
            } else {
                Lattice.StartBranch(branch);
            }
        }
        Lattice.MoveTo(h);
        return static_cast<double>(Lattice.SpinSum());
    }
    void Finish() {
        TFieldLattice& field = Lattice.Lattice();
        Ended.resize(static_cast<std::size_t>(field.Sites()));
        for (int site = 0; site < field.Sites(); ++site) {
            Ended[static_cast<std::size_t>(site)] = field.Spin(site);
        }
    }
    void Abandon() noexcept {}

    void PutBack() {
        TFieldLattice& field = Lattice.Lattice();
        for (int site = 0; site < field.Sites(); ++site) {
            field.Spin(site) = Ended[static_cast<std::size_t>(site)];
        }
    }
};

}  // namespace

TDynamicsRun::TDynamicsRun(TLatticeState& state, const TDynamicsOptions& options)
    : S(state), Options(options) {
    Record.KeepEach = options.KeepAvalanches;
}

void TDynamicsRun::RunLoop(TCommandPort& window, int loop) {
    const TSweepInputs in = ReadSweepInputs(S, window);
    if (!Lattice) {
        Lattice.emplace(S, in.N, Options.Edges);
        PrepareFirstLoop(*Lattice, Options, in);
    }
    if (Options.Dynamics == TDynamics::Adiabatic) {
        RunAdiabaticLoop(S, window, in, *Lattice, loop, Record);
    } else {
        RelaxedLoop(window, in);
    }
}

void TDynamicsRun::RelaxedLoop(TCommandPort& window, const TSweepInputs& in) {
    TRelaxingSweeper sweeper{*Lattice, ComputeBranchFields(in), std::nullopt, {}};
    TSingleEntryRule rule;
    RunSweepSequence(S, window, in, rule, sweeper);
    sweeper.PutBack();
}

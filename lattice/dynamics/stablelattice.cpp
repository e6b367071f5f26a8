// SPDX-License-Identifier: MIT
#include "stablelattice.h"

// Moves a lattice along a field branch and keeps its spin sum and its queue of unstable sites in
// step with the spins. StartBranch fills one of two queues, and must come before MoveTo, which
// takes the sites due at the new field, relaxes from them and then refreshes the queue. The
// constructor counts the spins once; later moves only add the relaxation's change.
TStableLattice::TStableLattice(TLatticeState& state, int n, TEdges edges)
    : Field(state, n, edges),
      Relaxation(Field),
      Refreshed(static_cast<std::size_t>(Field.Sites()), 0) {
    for (int site = 0; site < Field.Sites(); ++site) {
        Sum += static_cast<long long>(Field.Spin(site));
    }
}

void TStableLattice::KeepShapes() {
    const int n = Field.Size();
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // Read once, here: an exchange constant made negative afterwards would not be noticed.
            OneWay = OneWay && !(Field.State().Exchange(i, j) < 0.0);
        }
    }
    Span.emplace(n, Field.EdgeRule());
}

void TStableLattice::StartBranch(TSweepBranch branch) {
    Branch = branch;
    ByStep = false;
    if (!Queue) {
        Queue.emplace(Field);
    }
    Queue->Build(branch == TSweepBranch::Descending ? 1.0 : -1.0);
}

void TStableLattice::StartBranch(TSweepBranch branch, const std::vector<double>& fields) {
    Branch = branch;
    ByStep = true;
    if (!Buckets) {
        Buckets.emplace(Field);
    }
    Buckets->Build(branch == TSweepBranch::Descending ? 1.0 : -1.0, fields);
}

long long TStableLattice::MoveTo(double h) {
    Unstable.clear();
    if (ByStep) {
        Buckets->TakeUnstable(h, Unstable);
    } else {
        Queue->TakeUnstable(h, Unstable);
    }
    LastShape = {};
    if (Unstable.empty()) {
        return 0;
    }
    const bool generations = Span && OneWay;
    // Refers to the relaxation's own record, which the next relaxation clears.
    const std::vector<int>& reversed =
        generations ? Relaxation.RelaxInGenerations(h, Unstable) : Relaxation.Relax(h, Unstable);
    if (Span) {
        LastShape = {generations ? Relaxation.Generations() : 0, Span->Spans(reversed)};
    }
    // Raised before the refreshes, since Refreshed starts at 0 and would otherwise match on the
    // first move.
    ++Move;
    Sum += Relaxation.SpinChange();
    // Each site whose spin or exchange field changed, once.
    const auto refresh = [&](int site) {
        if (Refreshed[site] != Move) {
            Refreshed[site] = Move;
            if (ByStep) {
                Buckets->Refresh(site);
            } else {
                Queue->Refresh(site);
            }
        }
    };
    // Runs only after the relaxation has ended, because the step queue's search assumes a lattice
    // stable at the current step.
    for (int site : reversed) {
        refresh(site);
        Field.ForEachReader(site, refresh);
    }
    return static_cast<long long>(reversed.size());
}

std::optional<double> TStableLattice::NextInstability(double bound) {
    const std::optional<double> h = Queue->NextField();
    // A field equal to the bound still counts: descending to -1.0, a threshold of -1.0 is returned
    // and one of -1.2 is not.
    const bool beyond = h && (Branch == TSweepBranch::Descending ? *h < bound : *h > bound);
    return beyond ? std::nullopt : h;
}

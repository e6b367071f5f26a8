// SPDX-License-Identifier: MIT
#include "stablelattice.h"

TStableLattice::TStableLattice(TLatticeState& state, int n, TEdges edges)
    : Field(state, n, edges), Queue(Field), Relaxation(Field) {
    for (int site = 0; site < Field.Sites(); ++site) {
        Sum += static_cast<long long>(Field.Spin(site));
    }
}

void TStableLattice::StartBranch(TSweepBranch branch) {
    Branch = branch;
    Queue.Build(branch == TSweepBranch::Descending ? 1.0 : -1.0);
}

long long TStableLattice::MoveTo(double h) {
    Unstable.clear();
    Queue.TakeUnstable(h, Unstable);
    if (Unstable.empty()) {
        return 0;
    }
    const std::vector<int>& reversed = Relaxation.Relax(h, Unstable);
    for (int site : reversed) {
        Sum += 2 * static_cast<long long>(Field.Spin(site));
        Queue.Refresh(site);
        Field.ForEachReader(site, [&](int reader) { Queue.Refresh(reader); });
    }
    return static_cast<long long>(reversed.size());
}

std::optional<double> TStableLattice::NextInstability(double bound) {
    const std::optional<double> h = Queue.NextField();
    const bool beyond = h && (Branch == TSweepBranch::Descending ? *h < bound : *h > bound);
    return beyond ? std::nullopt : h;
}

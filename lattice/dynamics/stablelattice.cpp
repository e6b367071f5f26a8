// SPDX-License-Identifier: MIT
#include "stablelattice.h"

TStableLattice::TStableLattice(TLatticeState& state, int n, TEdges edges)
    : Field(state, n, edges),
      Queue(Field),
      Relaxation(Field),
      Refreshed(static_cast<std::size_t>(Field.Sites()), 0) {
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
    ++Move;
    // Each site whose spin or exchange field changed, once.
    const auto refresh = [&](int site) {
        if (Refreshed[site] != Move) {
            Refreshed[site] = Move;
            Queue.Refresh(site);
        }
    };
    for (int site : reversed) {
        Sum += 2 * static_cast<long long>(Field.Spin(site));
        refresh(site);
        Field.ForEachReader(site, refresh);
    }
    return static_cast<long long>(reversed.size());
}

std::optional<double> TStableLattice::NextInstability(double bound) {
    const std::optional<double> h = Queue.NextField();
    const bool beyond = h && (Branch == TSweepBranch::Descending ? *h < bound : *h > bound);
    return beyond ? std::nullopt : h;
}

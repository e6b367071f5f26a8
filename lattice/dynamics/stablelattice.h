// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "avalanches.h"
#include "commandport.h"
#include "fieldlattice.h"
#include "instabilityqueue.h"
#include "relaxation.h"
#include "spantest.h"
#include "stepbuckets.h"

// A lattice kept stable while the applied field moves along a branch: after every move
// each spin points along its local field (or the field is zero). The work of a move is
// the spins it reverses and their neighbours, plus a logarithm for the queue of
// thresholds, never a pass over the whole lattice; starting a branch costs one pass.
class TStableLattice {
public:
    TStableLattice(TLatticeState& state, int n, TEdges edges);

    // Going down +1 spins can become unstable, going up -1 spins. Any field of the
    // branch can follow, and NextInstability tells the next one that reverses a spin.
    void StartBranch(TSweepBranch branch);
    // The same for a branch that moves through these fields one after another (they
    // must outlive the branch): a queue by step, cheaper than the queue of thresholds.
    void StartBranch(TSweepBranch branch, const std::vector<double>& fields);

    // Moves the field to h (along the branch) and relaxes; returns the spins reversed.
    long long MoveTo(double h);

    // From now on every move measures the shape of its avalanche. With exchange constants
    // >= 0 the relaxation then goes generation by generation, which gives the same spins;
    // with a negative one it keeps the sweep order, whose result depends on it, and the
    // duration is not measured.
    void KeepShapes();
    TAvalancheShape Shape() const { return LastShape; }

    // The next field along the branch at which a spin becomes unstable, when it is not
    // beyond `bound`. Only on a branch started without its fields.
    std::optional<double> NextInstability(double bound);

    // The sum of the N x N spins, kept up to date.
    long long SpinSum() const { return Sum; }
    TFieldLattice& Lattice() { return Field; }

private:
    TFieldLattice Field;
    // One of the two queues serves a branch, each made when first needed.
    std::optional<TInstabilityQueue> Queue;
    std::optional<TStepBuckets> Buckets;
    bool ByStep = false;
    TRelaxation Relaxation;
    TSweepBranch Branch = TSweepBranch::Descending;
    std::vector<int> Unstable;
    std::vector<unsigned long long> Refreshed;  // the move in which a site was last refreshed
    unsigned long long Move = 0;
    long long Sum = 0;
    std::optional<TSpanTest> Span;  // while shapes are kept
    bool OneWay = true;             // every exchange constant >= 0
    TAvalancheShape LastShape;
};

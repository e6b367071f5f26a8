// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "fieldlattice.h"

// The spins that the moving field can make unstable, for a branch whose fields are known
// before it starts (the relaxed dynamics' steps). Each queued site sits in the list of
// the first step at which it is unstable, found by bisection over the branch's fields
// (which stay in the cache), so refreshing a site costs a few comparisons instead of a
// heap's moves through memory. Going down only +1 spins are queued, going up only -1
// spins (TInstabilityQueue explains why). Memory: 12 bytes a site, 4 a step.
class TStepBuckets {
public:
    explicit TStepBuckets(TFieldLattice& lattice);

    // Queues every site whose spin is `orientation` (+1 going down, -1 going up) for a
    // branch of these fields, monotone in the branch's direction; the fields must outlive
    // the branch.
    void Build(double orientation, const std::vector<double>& fields);
    // After the site's spin or exchange field changed, with the lattice stable at the
    // current step's field.
    void Refresh(int site);

    // Moves to the branch's next step, whose field must be h, and appends every queued
    // site unstable there to `unstable`, taking it off the queue. Throws std::logic_error
    // when h is not that field.
    void TakeUnstable(double h, std::vector<int>& unstable);

private:
    // The first step after the current one at which the site is unstable; Count when none.
    int FirstUnstableStep(int site) const;
    void Link(int site, int step);
    void Unlink(int site);

    TFieldLattice& Lattice;
    const double* Fields = nullptr;
    int Count = 0;    // steps of the branch
    int Current = -1; // the step the field is at; -1 before the first
    double Orientation = 1.0;
    std::vector<int> Due;         // the step whose list holds the site, -1 when none
    std::vector<int> Previous;    // the lists, doubly linked through the sites; -1 ends
    std::vector<int> Following;
    std::vector<int> Head;        // the first site of each step's list, -1 when empty
};

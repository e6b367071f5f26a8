// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "branchfields.h"
#include "changepainter.h"
#include "compactlattice.h"
#include "rankset.h"
#include "stepschedule.h"
#include "thresholdsearch.h"
#include "windowport.h"

// The event-driven sweep on the compact lattice: at every field step only the sites
// whose visit can change something are visited, in sweep order, each with the visiting
// sweep's decision and arithmetic; the spins, the signs and the spin sum after every
// step are those of the visiting sweep (compactsweep.h).
//
// A visit changes nothing when the site is settled (its two latest local fields have the
// same sign, not zero on the ascending branch), no spin its exchange field reads has
// flipped since its last visit, and its local field keeps its sign at this step's field.
// So a site is due at the step where its local field changes sign (TThresholdSearch),
// at the next step when it is not settled, and when a spin it reads flips: in the same
// sweep if it comes later in sweep order, in the next sweep if it comes earlier. The
// first sweep of each branch visits every site. The lattice keeps no exchange field: a
// visit looks it up from the neighbours' current spins, which is the value the visiting
// sweep forms.
//
// It may only run where no local field can overflow (the compact lattice's condition),
// so that the sign of the stored local field is the sign of the exact sum. The spin
// panel is painted by change (TChangePainter, from a copy of the 70 x 70 corner's
// spins), which leaves its pixels as the visiting sweep does after every step. Memory
// beyond the lattice: about 4.6 bytes a site (the schedule and its tree, two sets of
// due sites) and 8 bytes a field step.
class TCompactEventSweeper {
public:
    // May throw std::bad_alloc, before anything of the lattice has changed.
    TCompactEventSweeper(TCompactLattice& lattice, TWindowPort& window, const TBranchFields& fields,
                         double fieldStep);

    // The sweeper interface of RunSweepSequence.
    double Sweep(TSweepBranch branch, double h);
    void Finish() {}
    void Abandon() noexcept {}

private:
    void FullSweep(double h);
    void EventSweep(double h);
    template <bool FullSweep>
    void Visit(std::uint32_t rank, int i, int j, double h);
    template <bool FullSweep>
    void ScheduleReaders(std::uint32_t rank, int i, int j);
    void NoteFlip(int i, int j, bool down, bool fullSweep);

    TCompactLattice& Lattice;
    TWindowPort& Window;
    const int N;
    const TBranchFields& Fields;
    const double FieldStep;
    TStepSchedule Schedule;
    TRankSet Current;  // this step's visits still to come
    TRankSet Next;     // the next step's visits
    TThresholdSearch Search;
    TSiteMap CornerSpins;
    TChangePainter Painter;
    TSweepBranch Branch = TSweepBranch::Descending;
    std::uint32_t Step = 0;
    bool Swept = false;
    long SpinSum = 0;
};

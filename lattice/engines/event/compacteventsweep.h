// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "branchfields.h"
#include "changepainter.h"
#include "commandport.h"
#include "compactlattice.h"
#include "eventsweepframe.h"
#include "rankset.h"
#include "stepschedule.h"
#include "sweepinputs.h"
#include "thresholdsearch.h"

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
// due sites) and 8 bytes a field step; in bands, a few kilobytes for every step under
// way.
//
// In bands (TEventBands), the steps after the first of a branch are run several at a
// time: the lattice is cut into bands of whole words of ranks, each at least two rows,
// and band b is visited at step s once band b + 1 has been at step s - 1 and before it
// is at step s, which is all a visit needs of the rows around it, so the steps under way
// sweep a few bands apart and each band is visited at all of them while it is in the
// caches. Each visit is the one the sweep in steps makes. The copied row N reads rows 1
// and 2 as they are at its own step, so those are kept for every step under way. Spin
// sums and the corner's changes are kept for each step and handed out step by step.
struct TEventBands {
    int Rows = 0;   // rows a band at least; 0 runs one step at a time
    int Steps = 0;  // steps under way at once
};
// The bands that pay on a lattice of N x N: none where the lattice stays in the caches.
TEventBands DefaultEventBands(int n);

class TCompactEventSweeper : public TEventSweepFrame<TCompactEventSweeper> {
public:
    // May throw std::bad_alloc, before anything of the lattice has changed.
    TCompactEventSweeper(TCompactLattice& lattice, TCommandPort& window, const TSweepInputs& in,
                         const TBranchFields& fields, TEventBands bands = {});

    // With Sweep (TEventSweepFrame), the sweeper interface of RunSweepSequence.
    void Finish() {}
    void Abandon() noexcept {}

private:
    friend class TEventSweepFrame<TCompactEventSweeper>;

    struct TCornerFlip {
        int I;
        int J;
        bool Down;
    };
    // Where a visit's effects go: the sets of this step's and the next step's visits,
    // the spin sum, the corner's changes (painted at once when there is no list), and
    // rows 1 and 2 as row N reads them (the lattice's own when null).
    struct TStepTargets {
        TRankSet* Now;
        TRankSet* Later;
        long* SpinSum;
        std::vector<TCornerFlip>* CornerFlips;
        const std::uint8_t* FirstRows;
    };

    void StartBranch(bool first);
    void FullSweep(double h);
    void StepSweep(double h);
    void EventSweep(double h);
    void TakeScheduled(TRankSet& due, std::uint32_t rank);
    void VisitDue(TRankSet& due, std::size_t first, std::size_t end, double h);
    // Runs steps `first` onwards, as many as are under way at once, in bands.
    void RunBandedSteps(std::uint32_t first);
    void VisitBand(std::uint32_t k, std::size_t band);
    TRankSet& DueAt(std::uint32_t k);
    void HandOutStep(std::uint32_t step);
    double ExchangeFieldAtEdge(int i, int j) const;
    template <bool FullSweep>
    void Visit(std::uint32_t rank, int i, int j, double h);
    template <bool FullSweep>
    void ScheduleReaders(std::uint32_t rank, int i, int j);
    void NoteFlip(int i, int j, bool down, bool fullSweep);

    TCompactLattice& Lattice;
    TCommandPort& Window;
    const int N;
    // The lattice's store, prepared for this run.
    TStepSchedule& Schedule;
    TRankSet& Current;  // this step's visits still to come
    TRankSet& Next;     // the next step's visits
    TSiteMap CornerSpins;
    TChangePainter Painter;
    long SpinSum = 0;
    TStepTargets Targets;

    // The banded steps: the bands' size in ranks, the ring sets of the sites due at the
    // steps under way but the first (DueAt), and for each step its spin sum change,
    // corner changes and rows 1 and 2; the first and last step run and their number.
    const TEventBands Bands;
    std::size_t BandRanks = 0;
    std::vector<TRankSet> Rings;
    std::vector<long> SpinChanges;
    std::vector<std::vector<TCornerFlip>> CornerFlips;
    std::vector<std::vector<std::uint8_t>> FirstRows;
    std::uint32_t FirstRun = 0;
    std::uint32_t LastRun = 0;
    std::uint32_t StepsRun = 0;
};

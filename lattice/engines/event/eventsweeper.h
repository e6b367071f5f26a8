// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include "branchfields.h"
#include "changepainter.h"
#include "commandport.h"
#include "eventsweepframe.h"
#include "fieldsign.h"
#include "latticestate.h"
#include "rankset.h"
#include "stepschedule.h"
#include "sweepinputs.h"
#include "thresholdsearch.h"

// The event-driven engine: at every field step it visits only the sites whose visit
// can change something, in sweep order, each the very visit of the visiting engine with
// its arithmetic, and gives every result bit for bit as the visiting engine does.
//
// A visit changes nothing, and is skipped, when all of these hold:
// 1. the site is settled: PrevLocalField and LocalField have the same sign, and on the
//    ascending branch that sign is not zero (a zero product reverses the spin there);
// 2. no spin its exchange field reads has flipped since its last visit, so that field
//    is the one stored at that visit;
// 3. with that exchange field, the local field keeps its sign at this step's field.
// So a site's next visit is due at the first step where its local field changes sign
// (TThresholdSearch), or at once when it is not settled, or when a spin it reads
// flips: in this same sweep if it comes after the flipped site in sweep order, in the
// next sweep if it comes before. The first sweep of each branch visits every site and
// schedules each afresh against that branch's fields.
//
// What the sweeps keep up to date: Spin (every flip is stored at once), ExchangeField
// (each site's entry as its last visit left it, which is what the visiting engine's
// last visit leaves) and the spin sum, counted at each flip. PrevLocalField and
// LocalField are not formed at skipped visits: they are rebuilt exactly, from the
// stored exchange fields and the fields of the last two sweeps, when the run ends or
// an exception leaves it. Meanwhile LocalField holds each site's term of the neighbour
// sums, and PrevLocalField the exchange field of the sweep before for a site whose
// exchange field changed in the latest sweep.
//
// It may only run where skipping can change nothing (SkippingIsExact): no visit can
// raise an error, and spins are +1, -1, +0 or -0.
//
// Memory beyond the maps, about 5.3 bytes a site: 4 for the schedule (a site's next
// step and its flags), a quarter for the schedule's tree and another for the nodes a
// traversal enters, a quarter for the two sets of sites due in this and the next step,
// and half a byte for the list of sites whose exchange field changed in a sweep. Plus
// 8 bytes a field step for the fields of both branches.
class TEventSweeper : public TEventSweepFrame<TEventSweeper> {
public:
    // Allocates everything the run needs; may throw std::bad_alloc, before anything
    // of the state has changed.
    TEventSweeper(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                  const TBranchFields& fields);

    // With Sweep (TEventSweepFrame), the sweeper interface of RunSweepSequence.
    void Finish();
    void Abandon() noexcept;

private:
    friend class TEventSweepFrame<TEventSweeper>;

    // A site's flags, the payload of its schedule word.
    static constexpr std::uint8_t PrevSignBits = 3;        // the sign of PrevLocalField
    static constexpr int LocalSignShift = 2;               // and of LocalField (TFieldSign)
    static constexpr std::uint8_t ChangedMark = 1u << 4;   // exchange field changed this sweep
    static constexpr std::uint8_t Reread = 1u << 5;        // a spin it reads has flipped
    static constexpr std::uint8_t SpinNonzero = 1u << 6;   // its spin: +-1 or +-0,
    static constexpr std::uint8_t SpinNegative = 1u << 7;  // and its sign bit

    void StartBranch(bool first);
    void FullSweep(double h);
    void StepSweep(double h);
    template <bool FullSweep>
    void Visit(std::uint32_t rank, int i, int j, double h);
    template <bool FullSweep>
    bool Flip(std::uint32_t rank, std::size_t at, int i, int j, std::uint8_t& flags);
    double ExchangeFieldOf(std::size_t at, int i, int j) const;
    void NoteChange(std::uint32_t rank, std::size_t at);
    void ClearChangedMarks();
    void RebuildLocalFields() noexcept;

    std::size_t MapIndex(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * Stride + static_cast<std::size_t>(j - 1);
    }
    std::uint32_t Rank(int i, int j) const {
        return static_cast<std::uint32_t>(i - 1) * static_cast<std::uint32_t>(N) +
               static_cast<std::uint32_t>(j - 1);
    }
    // rank / N, by a multiplication: exact for every rank below 2^32.
    std::uint32_t RowOf(std::uint32_t rank) const {
        return N == 1 ? rank
                      : static_cast<std::uint32_t>(
                            (static_cast<unsigned __int128>(rank) * RowMagic) >> 64);
    }

    TLatticeState& S;
    const int N;
    const std::size_t Stride;
    std::uint64_t RowMagic = 0;

    // When each site is due: the step at which its local field changes sign, if that
    // lies beyond the next step, in the schedule; the next step's visits and this
    // step's visits still to come in the two sets.
    TStepSchedule Schedule;
    TRankSet Current;
    TRankSet Next;
    // The sites whose exchange field changed in the latest sweep, as far as there is room.
    std::vector<std::uint32_t> ChangedSites;
    std::size_t ChangedCount = 0;
    bool ChangedOverflow = false;
    TChangePainter Painter;
    long SpinSum = 0;
    // The maps the visits read and write, by their values.
    double* const Spins;
    double* const ExchangeFields;
    const double* const Random;
    // While the run sweeps, LocalField holds each site's term of the neighbour sum,
    // Exchange x Spin: one map for the sum to read instead of two. The product of a
    // double and +-1 or +-0 is exact, in double as at extended precision, signed zeros
    // included, so the sum is the same; a flip negates the term as it negates the spin.
    // Sites of row 1 and column 1 and N = 1 read Exchange and Spin themselves.
    double* const Terms;

    bool Finished = false;
};

// SPDX-License-Identifier: MIT
#include "compacteventsweep.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "fullsweep.h"
#include "nextvisit.h"
#include "sitereaders.h"

namespace {

using namespace compact_site;

// Below this size the random fields stay in the caches, and fetching them ahead only
// costs (measured: 5-10 % slower at N = 300; at N = 1000 up to 15 % faster, at N = 4000
// about 15 %).
constexpr int PrefetchFromSize = 512;

// Steps in bands from this size on, eight under way, in bands of 4 rows, or of 2 where
// the rows are long, so that the bands under way hold about 4 MB (13 bytes a site).
// Measured (compact_bench, AMD EPYC VM): at N = 4000 a third faster at 300 steps and
// 1.45 times as fast at 3000; at N = 1000 about 5 % faster; at N = 300 and 2000 the
// same, within the machine's wander. At N = 4000, 8, 15 and 32 steps under way and bands
// of 2 and 4 rows measured alike (8 rows a little slower at 300 steps); 128 steps were
// slower.
constexpr int BandsFromSize = 1000;
constexpr int BandSteps = 8;
constexpr std::size_t BandBytes = std::size_t{4} << 20;
constexpr std::size_t SiteBytesInCache = 13;

std::size_t SiteCount(int n) {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
}

TEventBands Usable(TEventBands bands) {
    return bands.Rows >= 2 && bands.Steps >= 1 ? bands : TEventBands{};
}

// The lattice's store of schedule and sets, prepared for a run.
TEventSweepStore& PreparedStore(TCompactLattice& lattice) {
    lattice.EventStore.Prepare(SiteCount(lattice.Size()));
    return lattice.EventStore;
}

}  // namespace

TEventBands DefaultEventBands(int n) {
    if (n < BandsFromSize) {
        return {};
    }
    const std::size_t rows =
        BandBytes / ((BandSteps + 1) * SiteBytesInCache * static_cast<std::size_t>(n));
    return {static_cast<int>(std::clamp<std::size_t>(rows, 2, 4)), BandSteps};
}

TCompactEventSweeper::TCompactEventSweeper(TCompactLattice& lattice, TCommandPort& window,
                                           const TSweepInputs& in, const TBranchFields& fields,
                                           TEventBands bands)
    : TEventSweepFrame(fields, in.FieldStep),
      Lattice(lattice),
      Window(window),
      N(lattice.Size()),
      Schedule(PreparedStore(lattice).Schedule.value()),
      Current(lattice.EventStore.Current.value()),
      Next(lattice.EventStore.Next.value()),
      CornerSpins(std::min(N, TChangePainter::Corner)),
      Painter(CornerSpins, window, N),
      SpinSum(lattice.SpinSum(N)),
      Targets{&Current, &Next, &SpinSum, nullptr, nullptr},
      Bands(Usable(bands)) {
    if (Bands.Rows != 0) {
        // Bands of a power of two of words, so that a ring set finds a rank's band by a
        // shift.
        const std::size_t rows = static_cast<std::size_t>(std::min(Bands.Rows, N));
        const std::size_t words = (rows * static_cast<std::size_t>(N) + 63) / 64;
        const int bandShift = static_cast<int>(std::bit_width(words - 1));
        BandRanks = std::size_t{64} << bandShift;
        // Row N, which the flips of rows 1 and 2 reach, lies in the last bands (at most
        // two, as a band holds two rows).
        const std::size_t tailBand =
            static_cast<std::size_t>(N - 1) * static_cast<std::size_t>(N) / BandRanks;
        const auto steps = static_cast<std::size_t>(Bands.Steps);
        for (std::size_t k = 1; k < steps; ++k) {
            Rings.push_back(TRankSet::Ring(bandShift, tailBand));
        }
        SpinChanges.assign(steps, 0);
        CornerFlips.resize(steps);
        FirstRows.assign(steps, std::vector<std::uint8_t>(2 * static_cast<std::size_t>(N)));
    }
    const int corner = CornerSpins.Capacity;
    for (int i = 1; i <= corner; ++i) {
        for (int j = 1; j <= corner; ++j) {
            CornerSpins(i, j) = (lattice.FlagsOf(i, j) & SpinDown) != 0 ? -1.0 : 1.0;
        }
    }
}

void TCompactEventSweeper::StartBranch(bool) {
    FirstRun = 1;  // no banded step run yet in this branch
    LastRun = 0;
}

void TCompactEventSweeper::StepSweep(double h) {
    if (Bands.Rows == 0) {
        EventSweep(h);
        return;
    }
    if (std::bit_cast<std::uint64_t>(h) !=
        std::bit_cast<std::uint64_t>(Fields.Of(Branch).at(Step))) {
        throw std::logic_error("a banded step's field is not the branch's");
    }
    if (Step > LastRun || Step < FirstRun) {
        RunBandedSteps(Step);
    }
    HandOutStep(Step);
}

// One site's visit: the flip decision, the exchange field from the current spins, the
// sign of the new local field, and the step at which the site is due next.
template <bool FullSweep>
inline void TCompactEventSweeper::Visit(std::uint32_t rank, int i, int j, double h) {
    std::uint8_t* const site = Lattice.Flags() + rank;
    std::uint8_t flags = *site;
    const TFieldSign localSign = LocalSign(flags);
    if (FlipsAt(Branch, PrevSign(flags), localSign)) {
        flags ^= SpinDown;
        *site = flags;  // a copy site may read its own spin
        *Targets.SpinSum += (flags & SpinDown) != 0 ? -2 : 2;
        NoteFlip(i, j, (flags & SpinDown) != 0, FullSweep);
        ScheduleReaders<FullSweep>(rank, i, j);
    }
    double field;
    if (i > 1 && i < N && j > 1 && j < N) [[likely]] {
        field = Lattice.InteriorExchangeField(rank);
    } else {
        field = ExchangeFieldAtEdge(i, j);
    }
    const TCrossing crossing =
        CrossingOf(static_cast<long double>(field) + Lattice.RandomFields()[rank]);
    const TFieldSign newLocal = crossing.SignAt(h);
    const std::uint32_t next =
        NextVisitStep(Branch, localSign, crossing, newLocal, Search, Step, rank, *Targets.Later);
    const bool scheduled = next != TStepSchedule::Never;
    *site = WithSigns(static_cast<std::uint8_t>((flags & ~Scheduled) | (scheduled ? Scheduled : 0)),
                      localSign, newLocal);
    if constexpr (FullSweep) {
        Schedule.Set(rank, next, 0);  // the tree is rebuilt after the sweep
    } else if ((flags & Scheduled) == 0) {
        // Most visits leave a site that had no step without one: nothing to change.
        if (scheduled) {
            Schedule.ScheduleUnscheduled(rank, next, 0);
        }
    } else {
        Schedule.RescheduleSettingNode(rank, next, 0);
    }
}

// The sites that read a flipped spin: those after it in sweep order are visited in this
// sweep (the full sweep comes to them anyway), those before it in the next.
//
// A spin that turned along the field's motion (down while the field falls) with an
// exchange constant of at least 0 only moves its readers' local fields further along the
// field, as the field itself moves them: each sum and rounding is monotone. A reader
// whose two latest local fields already point that way (both negative while the field
// falls) then keeps them so, and its visit would change nothing: it is not visited for
// this flip. Row N is visited regardless, as in bands it may not yet have reached this
// step.
template <bool FullSweep>
void TCompactEventSweeper::ScheduleReaders(std::uint32_t rank, int i, int j) {
    const std::uint8_t flipped = Lattice.Flags()[rank];
    const bool fieldFalls = (Branch == TSweepBranch::Descending) == (FieldStep > 0.0);
    const bool alongField = ((flipped & SpinDown) != 0) == fieldFalls &&
                            ((flipped & Enhanced) == 0 || Lattice.Enhancement() >= 0.0);
    const TFieldSign settled = fieldFalls ? TFieldSign::Negative : TFieldSign::Positive;
    const std::uint8_t settledSigns = WithSigns(0, settled, settled);
    ForEachReader(i, j, N, [&](int ri, int rj) {
        const auto reader = static_cast<std::uint32_t>(Lattice.Index(ri, rj));
        if (alongField && ri != N && (Lattice.Flags()[reader] & SignBits) == settledSigns) {
            return;
        }
        if (reader < rank) {
            Targets.Later->Insert(reader);
        } else if (!FullSweep && reader > rank) {
            Targets.Now->Insert(reader);
        }
    });
}

void TCompactEventSweeper::FullSweep(double h) {
    SweepEverySite(N, Current, Next, Schedule,
                   [&](std::uint32_t rank, int i, int j) { Visit<true>(rank, i, j, h); });
}

void TCompactEventSweeper::EventSweep(double h) {
    std::swap(Current, Next);
    Schedule.TakeDue(Step, [&](std::uint32_t rank) { TakeScheduled(Current, rank); });
    VisitDue(Current, 0, SiteCount(N), h);
}

// A site the schedule hands out: it has no step now.
void TCompactEventSweeper::TakeScheduled(TRankSet& due, std::uint32_t rank) {
    Lattice.Flags()[rank] &= static_cast<std::uint8_t>(~Scheduled);
    due.Insert(rank);
}

// Visits the sites of ranks first .. end - 1 in `due`, in sweep order, taking them out.
void TCompactEventSweeper::VisitDue(TRankSet& due, std::size_t first, std::size_t end, double h) {
    const auto n = static_cast<std::uint32_t>(N);
    const auto visit = [&](std::uint32_t rank) {
        const std::uint32_t row = rank / n;
        Visit<false>(rank, static_cast<int>(row) + 1, static_cast<int>(rank - row * n) + 1, h);
    };
    if (N <= PrefetchFromSize) {
        due.TakeRange(first, end, visit, [](std::uint32_t, std::uint64_t) {});
        return;
    }
    // The random fields of the sites visited lie far apart: those of the next word of
    // due sites are asked for while this word's are visited, so the misses overlap.
    const double* const randomFields = Lattice.RandomFields();
    due.TakeRange(first, end, visit, [&](std::uint32_t from, std::uint64_t bits) {
        for (; bits != 0; bits &= bits - 1) {
            __builtin_prefetch(randomFields + from + __builtin_ctzll(bits));
        }
    });
}

// The corner's copy of the spins, and the painter's note of a change; the first sweep
// of a branch paints the whole corner anyway.
void TCompactEventSweeper::NoteFlip(int i, int j, bool down, bool fullSweep) {
    if (i <= TChangePainter::Corner && j <= TChangePainter::Corner) {
        if (Targets.CornerFlips != nullptr) {
            Targets.CornerFlips->push_back({i, j, down});
            return;
        }
        CornerSpins(i, j) = down ? -1.0 : 1.0;
        if (!fullSweep) {
            Painter.NoteChange(i, j);
        }
    }
}

// A site off the interior: row N reads rows 1 and 2 as they were after its own step.
double TCompactEventSweeper::ExchangeFieldAtEdge(int i, int j) const {
    if (i != N || Targets.FirstRows == nullptr) {
        return Lattice.ExchangeFieldAt(i, j);
    }
    const std::uint8_t* const rows = Targets.FirstRows;
    return Lattice.ExchangeFieldWith(i, j, [&](int si, int sj) {
        return TermCode(rows[static_cast<std::size_t>(si - 1) * static_cast<std::size_t>(N) +
                             static_cast<std::size_t>(sj - 1)]);
    });
}

// Steps first .. first + Bands.Steps - 1 (or the branch's last), band by band: band b at
// step first + k when k + b comes up, the earlier step first among those that come up
// together. So band b is at step s after the band below it has been at s - 1 and before
// that band is at s, and after the band above it has been at s and before that band is
// at s + 1.
void TCompactEventSweeper::RunBandedSteps(std::uint32_t first) {
    const std::size_t fieldCount = Fields.Of(Branch).size();
    const auto last = static_cast<std::uint32_t>(
        std::min<std::size_t>(first + static_cast<std::size_t>(Bands.Steps) - 1, fieldCount - 1));
    const std::uint32_t steps = last - first + 1;
    FirstRun = first;
    LastRun = last;
    StepsRun = steps;
    for (std::uint32_t k = 0; k < steps; ++k) {
        SpinChanges[k] = 0;
        CornerFlips[k].clear();
    }
    const std::size_t bands = (SiteCount(N) + BandRanks - 1) / BandRanks;
    for (std::size_t t = 0; t < bands + static_cast<std::size_t>(steps - 1); ++t) {
        for (std::uint32_t k = 0; k < steps && k <= t; ++k) {
            const std::size_t band = t - k;
            if (band < bands) {
                VisitBand(k, band);
            }
        }
    }
    std::swap(Current, Next);
    Targets = {&Current, &Next, &SpinSum, nullptr, nullptr};
    Step = first;
}

void TCompactEventSweeper::VisitBand(std::uint32_t k, std::size_t band) {
    Step = FirstRun + k;
    TRankSet& due = DueAt(k);
    Targets = {&due, &DueAt(k + 1), &SpinChanges[k], &CornerFlips[k],
               band == 0 ? nullptr : FirstRows[k].data()};
    const std::size_t first = band * BandRanks;
    const std::size_t end = std::min(first + BandRanks, SiteCount(N));
    Schedule.TakeDueIn(Step, first, end, [&](std::uint32_t rank) { TakeScheduled(due, rank); });
    VisitDue(due, first, end, Fields.Of(Branch)[Step]);
    if (band == 0) {
        const std::size_t count = 2 * static_cast<std::size_t>(N);
        const std::uint8_t* const flags = Lattice.Flags();
        std::copy(flags, flags + count, FirstRows[k].begin());
    }
}

// The sites due at step FirstRun + k of the steps under way: those of the first step
// (across the lattice when it starts) and of the step after them (across the lattice
// when they end) in the two sets of the whole lattice, those of the steps between in
// ring sets, as they hold no more than the band where the step is and the one after it
// (and row N, which the first band's flips reach, as it copies row 1).
TRankSet& TCompactEventSweeper::DueAt(std::uint32_t k) {
    if (k == 0) {
        return Next;
    }
    return k == StepsRun ? Current : Rings[k - 1];
}

// The spin sum and corner after a step already run, as the sweep in steps leaves them.
void TCompactEventSweeper::HandOutStep(std::uint32_t step) {
    const std::uint32_t k = step - FirstRun;
    SpinSum += SpinChanges[k];
    for (const TCornerFlip& flip : CornerFlips[k]) {
        CornerSpins(flip.I, flip.J) = flip.Down ? -1.0 : 1.0;
        Painter.NoteChange(flip.I, flip.J);
    }
}

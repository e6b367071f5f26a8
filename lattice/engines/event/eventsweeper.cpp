// SPDX-License-Identifier: MIT
#include "eventsweeper.h"

#include <bit>
#include <cassert>
#include <cmath>
#include <utility>

#include "fullsweep.h"
#include "neighboursum.h"
#include "nextvisit.h"
#include "sitereaders.h"

namespace {

std::uint8_t PackSigns(TFieldSign prev, TFieldSign local) {
    return static_cast<std::uint8_t>(static_cast<unsigned>(prev) |
                                     (static_cast<unsigned>(local) << 2));
}

std::size_t SiteCount(int n) {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
}

}  // namespace

TEventSweeper::TEventSweeper(TLatticeState& s, TCommandPort& window, const TSweepInputs& in,
                             const TBranchFields& fields)
    : TEventSweepFrame(fields, in.FieldStep),
      S(s),
      N(in.N),
      Stride(static_cast<std::size_t>(s.Capacity())),
      Schedule(SiteCount(in.N)),
      Current(SiteCount(in.N)),
      Next(SiteCount(in.N)),
      Painter(s.Spin, window, in.N),
      Spins(s.Spin.Values.data()),
      ExchangeFields(s.ExchangeField.Values.data()),
      Random(s.RandomField.Values.data()),
      Terms(s.LocalField.Values.data()) {
    if (N > 1) {
        RowMagic = UINT64_MAX / static_cast<std::uint64_t>(N) + 1;
    }
    // Most sweeps change few exchange fields; a sweep that changes more clears the
    // marks by a pass over all sites instead, which costs no more than its visits.
    ChangedSites.resize(SiteCount(N) / 8 + 64);
    SpinSum = s.SpinSum(N);
}

// The signs of the initial pass's maps, the spins, and from here on the terms in
// LocalField.
void TEventSweeper::StartBranch(bool first) {
    if (!first) {
        return;
    }
    const double* const exchange = S.Exchange.Values.data();
    std::uint32_t rank = 0;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j, ++rank) {
            const std::size_t at = MapIndex(i, j);
            const double spin = Spins[at];
            const std::uint8_t flags = PackSigns(S.PrevSign(at), S.LocalSign(at)) |
                                       (spin != 0.0 ? SpinNonzero : 0) |
                                       (std::signbit(spin) ? SpinNegative : 0);
            Schedule.Set(rank, TStepSchedule::Never, flags);
            Terms[at] = exchange[at] * spin;
        }
    }
}

void TEventSweeper::Finish() {
    RebuildLocalFields();
    Finished = true;
}

void TEventSweeper::Abandon() noexcept {
    if (!Finished) {
        RebuildLocalFields();
    }
}

// The rule's value for (i, j) from the current spins (neighboursum.h). Interior sites,
// nearly all, are summed here, terms in the rule's order; no overflow is possible
// where this engine runs, so the rounding to double raises nothing.
inline double TEventSweeper::ExchangeFieldOf(std::size_t at, int i, int j) const {
    if (i > 1 && i < N && j > 1 && j < N) [[likely]] {
        const auto term = [&](std::size_t k) { return static_cast<long double>(Terms[k]); };
        return static_cast<double>(term(at - 1) + term(at + 1) + term(at - Stride) +
                                   term(at + Stride));
    }
    return ExchangeFieldAt(S, i, j, N);
}

// One site's visit at this step, the visit's steps in their order, then its next
// step. In the full sweep every site is visited, so a flip only has to schedule the
// sites before it, for the next step.
template <bool FullSweep>
inline void TEventSweeper::Visit(std::uint32_t rank, int i, int j, double h) {
    const std::size_t at = MapIndex(i, j);
    std::uint8_t flags = Schedule.Payload(rank);
    const auto prevSign = static_cast<TFieldSign>(flags & PrevSignBits);
    const auto localSign = static_cast<TFieldSign>((flags >> LocalSignShift) & PrevSignBits);
    bool readsItself = false;
    if (FlipsAt(Branch, prevSign, localSign)) {
        readsItself = Flip<FullSweep>(rank, at, i, j, flags);
    }
    // Step 3. Unless a spin it reads has flipped since its last visit, the exchange
    // field is the one that visit stored.
    double field = ExchangeFields[at];
    bool firstChange = false;
    if ((flags & Reread) != 0 || readsItself) {
        const double fresh = ExchangeFieldOf(at, i, j);
        // The first change in a sweep keeps the one before for the rebuild; bit for
        // bit, as -0 and +0 are different exchange fields here.
        firstChange = std::bit_cast<std::uint64_t>(field) != std::bit_cast<std::uint64_t>(fresh) &&
                      (flags & ChangedMark) == 0;
        if (firstChange) {
            NoteChange(rank, at);
        }
        ExchangeFields[at] = fresh;
        field = fresh;
    }
    // Step 4, as the sign the stored local field takes.
    const TCrossing crossing = CrossingOf(static_cast<long double>(field) + Random[at]);
    const TFieldSign newLocal = crossing.SignAt(h);
    const std::uint32_t next =
        NextVisitStep(Branch, localSign, crossing, newLocal, Search, Step, rank, Next);
    const auto kept = static_cast<std::uint8_t>(flags & (ChangedMark | SpinNonzero | SpinNegative));
    const auto payload = static_cast<std::uint8_t>(kept | (firstChange ? ChangedMark : 0) |
                                                   PackSigns(localSign, newLocal));
    if constexpr (FullSweep) {
        Schedule.Set(rank, next, payload);  // the tree is rebuilt after the sweep
    } else {
        Schedule.Reschedule(rank, next, payload);
    }
}

// Step 1's reversal, and the sites that read this spin: those after it in sweep order
// see the new spin in this sweep, those before it in the next one. Returns whether the
// site reads its own spin.
template <bool FullSweep>
bool TEventSweeper::Flip(std::uint32_t rank, std::size_t at, int i, int j, std::uint8_t& flags) {
    const bool nonzero = (flags & SpinNonzero) != 0;
    const bool wasNegative = (flags & SpinNegative) != 0;
    flags ^= SpinNegative;
    // -spin: +1 and -1, +0 and -0 trade places.
    Spins[at] = nonzero ? (wasNegative ? 1.0 : -1.0) : (wasNegative ? 0.0 : -0.0);
    Terms[at] = -Terms[at];
    SpinSum += nonzero ? (wasNegative ? 2 : -2) : 0;
    if constexpr (!FullSweep) {
        if (nonzero && i <= TChangePainter::Corner && j <= TChangePainter::Corner) {
            Painter.NoteChange(i, j);
        }
    }
    bool readsItself = false;
    ForEachReader(i, j, N, [&](int ri, int rj) {
        const std::uint32_t reader = Rank(ri, rj);
        if (reader == rank) {
            readsItself = true;
            return;
        }
        Schedule.AddPayloadBits(reader, Reread);
        if (reader < rank) {
            Next.Insert(reader);
        } else if (!FullSweep) {
            Current.Insert(reader);  // the full sweep comes to it anyway
        }
    });
    return readsItself;
}

void TEventSweeper::FullSweep(double h) {
    ClearChangedMarks();
    SweepEverySite(N, Current, Next, Schedule,
                   [&](std::uint32_t rank, int i, int j) { Visit<true>(rank, i, j, h); });
}

void TEventSweeper::StepSweep(double h) {
    ClearChangedMarks();
    std::swap(Current, Next);
    // The sites whose sign changes at this step join those the sweep before scheduled.
    Schedule.TakeDue(Step, [&](std::uint32_t rank) { Current.Insert(rank); });
    // A visit adds the sites after it that read a flipped spin.
    Current.TakeEach([&](std::uint32_t rank) {
        const std::uint32_t row = RowOf(rank);
        const int i = static_cast<int>(row) + 1;
        const int j = static_cast<int>(rank - row * static_cast<std::uint32_t>(N)) + 1;
        Visit<false>(rank, i, j, h);
    });
}

// Keeps the exchange field of the sweep before in PrevLocalField; the caller marks the site.
void TEventSweeper::NoteChange(std::uint32_t rank, std::size_t at) {
    S.PrevLocalField.Values[at] = ExchangeFields[at];
    if (ChangedCount < ChangedSites.size()) {
        ChangedSites[ChangedCount++] = rank;
    } else {
        ChangedOverflow = true;
    }
}

void TEventSweeper::ClearChangedMarks() {
    if (ChangedOverflow) {
        const std::size_t sites = SiteCount(N);
        for (std::size_t rank = 0; rank < sites; ++rank) {
            Schedule.ClearPayloadBits(rank, ChangedMark);
        }
    } else {
        for (std::size_t k = 0; k < ChangedCount; ++k) {
            Schedule.ClearPayloadBits(ChangedSites[k], ChangedMark);
        }
    }
    ChangedCount = 0;
    ChangedOverflow = false;
}

// PrevLocalField and LocalField as the visiting engine leaves them after the last
// complete sweep: each site's local field at that sweep's field and at the field of
// the sweep before (or of the initial pass), from the exchange field it had there.
void TEventSweeper::RebuildLocalFields() noexcept {
    if (!Swept) {
        return;  // the initial pass's maps are still in place
    }
    const std::vector<double>& fields = Fields.Of(Branch);
    const long double h = fields[Step];
    const long double before = Step > 0                             ? fields[Step - 1]
                               : Branch == TSweepBranch::Descending ? Fields.InitialField
                               : Fields.Descending.empty()          ? Fields.InitialField
                                                                    : Fields.Descending.back();
    std::uint32_t rank = 0;
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j, ++rank) {
            const std::size_t at = MapIndex(i, j);
            const double field = ExchangeFields[at];
            const double fieldBefore =
                (Schedule.Payload(rank) & ChangedMark) != 0 ? S.PrevLocalField.Values[at] : field;
            const double random = Random[at];
            // No overflow is possible here (SkippingIsExact), so no error is raised.
            S.LocalField.Values[at] =
                static_cast<double>(static_cast<long double>(field) + random + h);
            S.PrevLocalField.Values[at] =
                static_cast<double>(static_cast<long double>(fieldBefore) + random + before);
        }
    }
}

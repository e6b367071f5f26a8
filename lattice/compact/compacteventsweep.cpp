// SPDX-License-Identifier: MIT
#include "compacteventsweep.h"

#include <algorithm>

#include "fullsweep.h"
#include "nextvisit.h"
#include "sitereaders.h"

namespace {

using namespace compact_site;

// Below this size the random fields stay in the caches, and fetching them ahead only
// costs (measured: 5-10 % slower at N = 300; at N = 1000 up to 15 % faster, at N = 4000
// about 15 %).
constexpr int PrefetchFromSize = 512;

std::size_t SiteCount(int n) {
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
}

TMapPanel PanelOf(TSweepBranch branch) {
    return branch == TSweepBranch::Descending ? TMapPanel::HMin : TMapPanel::HMax;
}

long SpinSumOf(const TCompactLattice& lattice) {
    long sum = 0;
    const std::size_t sites = SiteCount(lattice.Size());
    for (std::size_t k = 0; k < sites; ++k) {
        sum += (lattice.Flags()[k] & SpinDown) != 0 ? -1 : 1;
    }
    return sum;
}

}  // namespace

TCompactEventSweeper::TCompactEventSweeper(TCompactLattice& lattice, TWindowPort& window,
                                           const TBranchFields& fields, double fieldStep)
    : Lattice(lattice),
      Window(window),
      N(lattice.Size()),
      Fields(fields),
      FieldStep(fieldStep),
      Schedule(SiteCount(N)),
      Current(SiteCount(N)),
      Next(SiteCount(N)),
      Search(TSweepBranch::Descending, fields.Descending, fieldStep),
      CornerSpins(std::min(N, TChangePainter::Corner)),
      Painter(CornerSpins, window, N),
      SpinSum(SpinSumOf(lattice)) {
    const int corner = CornerSpins.Capacity;
    for (int i = 1; i <= corner; ++i) {
        for (int j = 1; j <= corner; ++j) {
            CornerSpins(i, j) = (lattice.FlagsOf(i, j) & SpinDown) != 0 ? -1.0 : 1.0;
        }
    }
}

double TCompactEventSweeper::Sweep(TSweepBranch branch, double h) {
    if (!Swept || branch != Branch) {
        Branch = branch;
        Step = 0;
        Search = TThresholdSearch(branch, Fields.Of(branch), FieldStep);
        FullSweep(h);
        Swept = true;
        Painter.PaintAll(PanelOf(branch));
    } else {
        ++Step;
        EventSweep(h);
        Painter.PaintChanges(PanelOf(branch));
    }
    return static_cast<double>(SpinSum);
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
        SpinSum += (flags & SpinDown) != 0 ? -2 : 2;
        NoteFlip(i, j, (flags & SpinDown) != 0, FullSweep);
        ScheduleReaders<FullSweep>(rank, i, j);
    }
    double field;
    if (i > 1 && i < N && j > 1 && j < N) [[likely]] {
        const std::size_t stride = static_cast<std::size_t>(N);
        field =
            Lattice.Sums().Four[TermCode(site[-1]) | TermCode(site[1]) << 2 |
                                TermCode(*(site - stride)) << 4 | TermCode(*(site + stride)) << 6];
    } else {
        field = Lattice.ExchangeFieldAt(i, j);
    }
    const TCrossing crossing =
        CrossingOf(static_cast<long double>(field) + Lattice.RandomFields()[rank]);
    const TFieldSign newLocal = crossing.SignAt(h);
    *site = WithSigns(flags, localSign, newLocal);
    const std::uint32_t next =
        NextVisitStep(Branch, localSign, crossing, newLocal, Search, Step, rank, Next);
    if constexpr (FullSweep) {
        Schedule.Set(rank, next, 0);  // the tree is rebuilt after the sweep
    } else {
        Schedule.Reschedule(rank, next, 0);
    }
}

// The sites that read a flipped spin: those after it in sweep order are visited in this
// sweep (the full sweep comes to them anyway), those before it in the next.
template <bool FullSweep>
void TCompactEventSweeper::ScheduleReaders(std::uint32_t rank, int i, int j) {
    ForEachReader(i, j, N, [&](int ri, int rj) {
        const auto reader = static_cast<std::uint32_t>(Lattice.Index(ri, rj));
        if (reader < rank) {
            Next.Insert(reader);
        } else if (!FullSweep && reader > rank) {
            Current.Insert(reader);
        }
    });
}

void TCompactEventSweeper::FullSweep(double h) {
    SweepEverySite(N, Current, Next, Schedule,
                   [&](std::uint32_t rank, int i, int j) { Visit<true>(rank, i, j, h); });
}

void TCompactEventSweeper::EventSweep(double h) {
    std::swap(Current, Next);
    Schedule.TakeDue(Step, [&](std::uint32_t rank) { Current.Insert(rank); });
    const auto n = static_cast<std::uint32_t>(N);
    const auto visit = [&](std::uint32_t rank) {
        const std::uint32_t row = rank / n;
        Visit<false>(rank, static_cast<int>(row) + 1, static_cast<int>(rank - row * n) + 1, h);
    };
    if (N <= PrefetchFromSize) {
        Current.TakeEach(visit);
        return;
    }
    // The random fields of the sites visited lie far apart: those of the next word of
    // due sites are asked for while this word's are visited, so the misses overlap.
    const double* const randomFields = Lattice.RandomFields();
    Current.TakeEach(visit, [&](std::uint32_t first, std::uint64_t bits) {
        for (; bits != 0; bits &= bits - 1) {
            __builtin_prefetch(randomFields + first + __builtin_ctzll(bits));
        }
    });
}

// The corner's copy of the spins, and the painter's note of a change; the first sweep
// of a branch paints the whole corner anyway.
void TCompactEventSweeper::NoteFlip(int i, int j, bool down, bool fullSweep) {
    if (i <= TChangePainter::Corner && j <= TChangePainter::Corner) {
        CornerSpins(i, j) = down ? -1.0 : 1.0;
        if (!fullSweep) {
            Painter.NoteChange(i, j);
        }
    }
}

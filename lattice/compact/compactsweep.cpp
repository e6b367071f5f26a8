// SPDX-License-Identifier: MIT
#include "compactsweep.h"

#include <algorithm>
#include <new>
#include <optional>

#include "branchfields.h"
#include "checkedarith.h"
#include "compactenginechoice.h"
#include "compacteventsweep.h"

namespace {

using namespace compact_site;

inline void Paint(TCommandPort& window, TMapPanel panel, int i, int j, std::uint8_t flags) {
    window.PaintCell(panel, i, j,
                     (flags & SpinDown) != 0 ? TCellColour::Yellow : TCellColour::Black);
}

// The local field's sign after step 4 of a visit: the window adds the exchange field,
// the random field and the applied field at extended precision and stores a double.
inline TFieldSign LocalFieldSign(double exchangeField, double randomField, double h) {
    return SignOf(StoreDouble(static_cast<long double>(exchangeField) + randomField + h));
}

template <bool Descending>
class TRowSweep {
public:
    TRowSweep(TCompactLattice& lattice, TCommandPort& window, double h)
        : Lattice(lattice),
          Window(window),
          N(lattice.Size()),
          H(h),
          Flags(lattice.Flags()),
          Random(lattice.RandomFields()) {}

    // Sweeps every site in sweep order; returns the spin sum after the sweep.
    long Run() {
        for (int i = 1; i <= N; ++i) {
            const int painted = i <= PaintedSites ? std::min(N, PaintedSites) : 0;
            if (i == 1 || i == N) {
                for (int j = 1; j <= N; ++j) {
                    VisitBoundary(i, j, painted);
                }
                continue;
            }
            VisitBoundary(i, 1, painted);
            const std::size_t row = Lattice.Index(i, 1);
            const int lastPainted = std::min(N - 1, painted);
            VisitInterior<true>(Flags + row, Random + row, i, 2, lastPainted);
            VisitInterior<false>(Flags + row, Random + row, i, std::max(2, lastPainted + 1), N - 1);
            VisitBoundary(i, N, painted);
        }
        return SpinSum;
    }

private:
    // Steps 1 and 2: the flip decision from the two latest signs; returns the flags
    // with the new spin, and the local sign that becomes the previous one.
    static std::uint8_t Decide(std::uint8_t flags) {
        const TSweepBranch branch = Descending ? TSweepBranch::Descending : TSweepBranch::Ascending;
        if (FlipsAt(branch, PrevSign(flags), LocalSign(flags))) {
            flags ^= SpinDown;
        }
        return flags;
    }

    void VisitBoundary(int i, int j, int painted) {
        const std::size_t k = Lattice.Index(i, j);
        // The new spin is stored before the field is looked up: a copy site can read it.
        const std::uint8_t flags = Decide(Flags[k]);
        Flags[k] = flags;
        const TFieldSign local = LocalFieldSign(Lattice.ExchangeFieldAt(i, j), Random[k], H);
        Flags[k] = WithSigns(flags, LocalSign(flags), local);
        SpinSum += (flags & SpinDown) != 0 ? -1 : 1;
        if (j <= painted) {
            Paint(Window, Panel, i, j, flags);
        }
    }

    // Sites (i, first) .. (i, last) of an interior row. Everything the loop reads besides
    // the sites is held in locals: a store of a site's one-byte flags may alias anything,
    // and would make the compiler load members again at every site.
    template <bool Painted>
    void VisitInterior(std::uint8_t* row, const double* random, int i, int first, int last) {
        const std::size_t stride = static_cast<std::size_t>(N);
        const double* const sums = Lattice.Sums().Four.data();
        const double h = H;
        TCommandPort& window = Window;
        long spinSum = 0;
        // The previous site's term, kept from its visit: read back from its flags, it
        // would wait for that visit's local field to be stored.
        unsigned previousTerm = first <= last ? TermCode(row[first - 2]) : 0;
        for (int j = first; j <= last; ++j) {
            std::uint8_t* const site = row + (j - 1);
            const std::uint8_t flags = Decide(*site);
            const unsigned index = previousTerm | TermCode(site[1]) << 2 |
                                   TermCode(*(site - stride)) << 4 |
                                   TermCode(*(site + stride)) << 6;
            previousTerm = TermCode(flags);
            const TFieldSign local = LocalFieldSign(sums[index], random[j - 1], h);
            *site = WithSigns(flags, LocalSign(flags), local);
            spinSum += (flags & SpinDown) != 0 ? -1 : 1;
            if constexpr (Painted) {
                Paint(window, Panel, i, j, flags);
            }
        }
        SpinSum += spinSum;
    }

    static constexpr TMapPanel Panel = Descending ? TMapPanel::HMin : TMapPanel::HMax;
    TCompactLattice& Lattice;
    TCommandPort& Window;
    const int N;
    const double H;
    std::uint8_t* const Flags;
    const double* const Random;
    long SpinSum = 0;
};

struct TCompactSweeper {
    TCompactLattice& Lattice;
    TCommandPort& Window;

    double Sweep(TSweepBranch branch, double h) {
        const long sum = branch == TSweepBranch::Descending
                             ? TRowSweep<true>(Lattice, Window, h).Run()
                             : TRowSweep<false>(Lattice, Window, h).Run();
        return static_cast<double>(sum);
    }
    void Finish() {}
    void Abandon() noexcept {}
};

}  // namespace

void RunCompactSweeps(TCompactLattice& lattice, TCommandPort& window, const TSweepInputs& in,
                      TEngineChoice choice, TEventBands bands) {
    TCompactInitialRule rule;
    if (choice != TEngineChoice::Visiting) {
        // The event-driven sweep needs the fields of both branches; what it cannot hold,
        // the visiting sweep sweeps.
        std::optional<TBranchFields> fields;
        std::optional<TCompactEventSweeper> sweeper;
        try {
            fields = ComputeBranchFields(in);
            const bool wanted = choice == TEngineChoice::EventDriven ||
                                CompactEventSweepIsCheaper(in.N, fields->Descending.size(),
                                                           fields->Ascending.size());
            if (wanted && fields->Complete) {
                sweeper.emplace(lattice, window, *fields, in.FieldStep, bands);
            }
        } catch (const std::bad_alloc&) {
            sweeper.reset();
        }
        if (sweeper) {
            RunSweepSequence(lattice, window, in, rule, *sweeper);
            return;
        }
    }
    TCompactSweeper sweeper{lattice, window};
    RunSweepSequence(lattice, window, in, rule, sweeper);
}

// The pass sets only the signs, so the neighbours' terms it reads stay as they are.
void InitialPass(TCompactLattice& lattice, int n, TCompactInitialRule&) {
    const double h = lattice.AppliedField;
    const double* const sums = lattice.Sums().Four.data();
    const std::size_t stride = static_cast<std::size_t>(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            std::uint8_t* const site = &lattice.FlagsOf(i, j);
            const double exchangeField =
                i > 1 && i < n && j > 1 && j < n
                    ? sums[TermCode(site[-1]) | TermCode(site[1]) << 2 |
                           TermCode(*(site - stride)) << 4 | TermCode(*(site + stride)) << 6]
                    : lattice.ExchangeFieldAt(i, j);
            const TFieldSign sign = LocalFieldSign(exchangeField, lattice.RandomFieldOf(i, j), h);
            *site = WithSigns(*site, sign, sign);
        }
    }
}

void ReportBranchEnd(const TCompactLattice& lattice, TCommandPort& window, TSweepBranch branch,
                     int n) {
    if (!lattice.ReportsSpins) {
        window.BranchEnded(branch, TSiteMap(0), 0);
        window.BranchEndedSpins(branch, n, [&lattice](int i, int j) {
            return (lattice.FlagsOf(i, j) & SpinDown) != 0 ? -1.0 : 1.0;
        });
        return;
    }
    TSiteMap spins(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            spins(i, j) = (lattice.FlagsOf(i, j) & SpinDown) != 0 ? -1.0 : 1.0;
        }
    }
    window.BranchEnded(branch, spins, n);
}

std::int32_t CountSpins(const TCompactLattice& lattice, int n, double value) {
    const std::uint8_t wanted = value == -1.0 ? SpinDown : 0;
    const std::uint8_t* const flags = lattice.Flags();
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::int32_t found = 0;
    for (std::size_t k = 0; k < count; ++k) {
        found += (flags[k] & SpinDown) == wanted ? 1 : 0;
    }
    return found;
}

void ResetSpins(TCompactLattice& lattice, int n) {
    std::uint8_t* const flags = lattice.Flags();
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    for (std::size_t k = 0; k < count; ++k) {
        flags[k] &= static_cast<std::uint8_t>(~SpinDown);
    }
}

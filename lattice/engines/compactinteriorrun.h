// SPDX-License-Identifier: MIT
#pragma once

#include "commandport.h"
#include "compactlattice.h"

// The compact lattice: the exchange field looked up from the four neighbours' flags in
// place, the previous site's term kept from its visit (read back from its flags, it would
// wait for that visit's signs to be stored), and everything the loop reads besides the
// sites held in locals: a store of a site's one-byte flags may alias anything, and would
// make the compiler load members again at every site. Measured against the generic visit
// of every site (AMD EPYC VM, 2 shared cores, bench BM_CompactRun/N:1000/steps:30/event:0:
// 1000 x 1000 sites, 32 sweeps): 200 to 220 ms a run against 710 to 740 ms, 3.4 times as
// fast.

template <bool Descending, bool Painted>
inline long VisitInteriorRun(TCompactLattice& lattice, TCommandPort& window, int n, int i,
                             int first, int last, double h) {
    using namespace compact_site;
    constexpr TSweepBranch branch = Descending ? TSweepBranch::Descending : TSweepBranch::Ascending;
    constexpr TMapPanel panel = Descending ? TMapPanel::HMin : TMapPanel::HMax;
    const std::size_t stride = static_cast<std::size_t>(n);
    const std::size_t start = lattice.Index(i, 1);
    std::uint8_t* const row = lattice.Flags() + start;
    const double* const random = lattice.RandomFields() + start;
    const double* const sums = lattice.Sums().Four.data();
    long spinSum = 0;
    unsigned previousTerm = first <= last ? TermCode(row[first - 2]) : 0;
    for (int j = first; j <= last; ++j) {
        std::uint8_t* const site = row + (j - 1);
        std::uint8_t flags = *site;
        if (FlipsAt(branch, PrevSign(flags), LocalSign(flags))) {
            flags ^= SpinDown;
        }
        const unsigned index = previousTerm | TermCode(site[1]) << 2 |
                               TermCode(*(site - stride)) << 4 | TermCode(*(site + stride)) << 6;
        previousTerm = TermCode(flags);
        const TFieldSign local = TCompactLattice::LocalFieldSign(sums[index], random[j - 1], h);
        *site = WithSigns(flags, LocalSign(flags), local);
        spinSum += (flags & SpinDown) != 0 ? -1 : 1;
        if constexpr (Painted) {
            window.PaintCell(panel, i, j,
                             (flags & SpinDown) != 0 ? TCellColour::Yellow : TCellColour::Black);
        }
    }
    return spinSum;
}

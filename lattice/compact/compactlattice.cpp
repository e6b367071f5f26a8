// SPDX-License-Identifier: MIT
#include "compactlattice.h"

#include <bit>
#include <stdexcept>

// Sizes the lattice's two page arrays and does the work that covers a whole command or the whole
// lattice. An exchange command starts with a resize, which clears every flag, then marks enhanced
// sites one by one while a single pending constant is held, and turns that constant into the
// lookup sums at its end. Counting, resetting and reporting work on the spin bit of the flag
// bytes. The loops over k take the first n * n bytes in row order, so n must be the lattice's
// size.
void TCompactLattice::Resize(int n) {
    if (n < 2) {
        throw std::logic_error("the compact lattice holds sizes from 2");
    }
    if (n != N) {
        EventStore.Release();
    }
    const std::size_t sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    // A zero byte already means spin +1 and not enhanced, so no pass over the sites is needed.
    FlagPages.ResizeZeroed(sites * sizeof(std::uint8_t));
    FieldPages.ResizeZeroed(sites * sizeof(double));
    N = n;
}

void TCompactLattice::ClearScalars() {
    // Assigning through the base class resets the scalars alone; the size, pages and exchange sums
    // stay.
    static_cast<TRunScalars&>(*this) = TRunScalars();
}

void TCompactLattice::SetEnhancement(double enhancement) {
    ExchangeSums = TExchangeSums(enhancement);
    EnhancementConstant = enhancement;
}

// The window converts the constant afresh at every enhanced site; the texts do not
// change, so every conversion must give the first one's value.
void TCompactLattice::SetExchange(int i, int j, bool enhanced, double constant) {
    if (!enhanced) {
        return;
    }
    // Comparing bits tells 0.0 from -0.0 and lets a NaN match itself, which == would not.
    if (PendingEnhancement && std::bit_cast<std::uint64_t>(*PendingEnhancement) !=
                                  std::bit_cast<std::uint64_t>(constant)) {
        throw std::logic_error("the enhancement constant changed during a command");
    }
    PendingEnhancement = constant;
    FlagsOf(i, j) |= compact_site::Enhanced;
}

void TCompactLattice::ClearRandomFields(int n) {
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            RandomFieldOf(i, j) = 0.0;
        }
    }
}

long TCompactLattice::SpinSum(int n) const {
    const std::size_t sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    long sum = 0;
    for (std::size_t k = 0; k < sites; ++k) {
        sum += (Flags()[k] & compact_site::SpinDown) != 0 ? -1 : 1;
    }
    return sum;
}

std::int32_t TCompactLattice::CountSpins(int n, double value) const {
    // Any value other than -1.0 counts the +1 spins.
    const std::uint8_t wanted = value == -1.0 ? compact_site::SpinDown : 0;
    const std::size_t sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    std::int32_t found = 0;
    for (std::size_t k = 0; k < sites; ++k) {
        found += (Flags()[k] & compact_site::SpinDown) == wanted ? 1 : 0;
    }
    return found;
}

void TCompactLattice::ResetSpins(int n) const {
    const std::size_t sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    for (std::size_t k = 0; k < sites; ++k) {
        // Only the spin bit is cleared: flags of 3 become 2, still enhanced.
        Flags()[k] &= static_cast<std::uint8_t>(~compact_site::SpinDown);
    }
}

// The window port takes a map of doubles; a port that reads the spins site by site is
// handed none when the lattice does not report them.
void TCompactLattice::ReportBranchEnd(TCommandPort& window, TSweepBranch branch, int n) const {
    if (!ReportsSpins) {
        window.BranchEnded(branch, TSiteMap(0), 0);
        window.BranchEndedSpins(branch, n, [this](int i, int j) {
            return (FlagsOf(i, j) & compact_site::SpinDown) != 0 ? -1.0 : 1.0;
        });
        return;
    }
    TSiteMap spins(n);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            spins(i, j) = (FlagsOf(i, j) & compact_site::SpinDown) != 0 ? -1.0 : 1.0;
        }
    }
    window.BranchEnded(branch, spins, n);
}

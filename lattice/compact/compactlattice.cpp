// SPDX-License-Identifier: MIT
#include "compactlattice.h"

#include <stdexcept>

void TCompactLattice::Resize(int n) {
    if (n < 2) {
        throw std::logic_error("the compact lattice holds sizes from 2");
    }
    if (n != N) {
        EventStore.Release();
    }
    const std::size_t sites = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    FlagPages.ResizeZeroed(sites * sizeof(std::uint8_t));
    FieldPages.ResizeZeroed(sites * sizeof(double));
    N = n;
}

void TCompactLattice::ClearScalars() {
    static_cast<TRunScalars&>(*this) = TRunScalars();
}

void TCompactLattice::SetEnhancement(double enhancement) {
    ExchangeSums = TExchangeSums(enhancement);
    EnhancementConstant = enhancement;
}

// SPDX-License-Identifier: MIT
#include "compactlattice.h"

#include <stdexcept>

void TCompactLattice::Resize(int n) {
    if (n < 2) {
        throw std::logic_error("the compact lattice holds sizes from 2");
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

double TCompactLattice::ExchangeFieldAt(int i, int j) const {
    const TSite source = CopySource(i, j, N);
    const int si = source.I;
    const int sj = source.J;
    if (si == 1 && sj == 1) {
        return ExchangeSums.Two[Code(1, 2) | Code(2, 1) << 2];
    }
    if (si == 1) {
        return ExchangeSums.Three[Code(1, sj + 1) | Code(2, sj) << 2 | Code(1, sj - 1) << 4];
    }
    if (sj == 1) {
        return ExchangeSums.Three[Code(si, 2) | Code(si + 1, 1) << 2 | Code(si - 1, 1) << 4];
    }
    return ExchangeSums.Four[Code(si, sj - 1) | Code(si, sj + 1) << 2 | Code(si - 1, sj) << 4 |
                             Code(si + 1, sj) << 6];
}

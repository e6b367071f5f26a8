// SPDX-License-Identifier: MIT
#include "changepainter.h"

#include <bit>

// Exact comparison is enough because a paintable spin is exactly +1 or -1; for any other value
// colour is left unset, so callers must test the result first.
bool TChangePainter::ColourOf(int i, int j, TCellColour& colour) const {
    const double spin = Spins(i, j);
    if (spin == 1.0) {
        colour = TCellColour::Black;
        return true;
    }
    if (spin == -1.0) {
        colour = TCellColour::Yellow;
        return true;
    }
    return false;
}

int TChangePainter::TakeFirst(int i) {
    TRowMarks& row = Pending[static_cast<std::size_t>(i)];
    if (row.Low != 0) {
        const int bit = std::countr_zero(row.Low);
        // Clearing the lowest set bit consumes the mark; column 3 is bit 2, so 0b1100 yields 3 and
        // leaves 0b1000 for column 4.
        row.Low &= row.Low - 1;
        return bit + 1;
    }
    if (row.High != 0) {
        const int bit = std::countr_zero(row.High);
        row.High &= row.High - 1;
        return bit + 65;
    }
    return 0;
}

void TChangePainter::PaintAll(TMapPanel panel) {
    for (int i = 1; i <= Size; ++i) {
        // Rows outside, columns inside is sweep order, which decides whose colour stays on shared
        // pixels.
        for (int j = 1; j <= Size; ++j) {
            TCellColour colour;
            if (ColourOf(i, j, colour)) {
                Window.PaintCell(panel, i, j, colour);
            }
        }
    }
}

void TChangePainter::PaintChanges(TMapPanel panel) {
    const int firstRow = FirstRow;
    // With no change noted, the first row is already Corner + 1 and the loop below does nothing.
    FirstRow = Corner + 1;
    // Marks only ever go to later cells: a later column of the same row or the next row.
    for (int i = firstRow; i <= Size; ++i) {
        // Taking the mark afresh each time lets the loop pick up columns marked while painting
        // this row.
        for (int j = TakeFirst(i); j != 0; j = TakeFirst(i)) {
            TCellColour colour;
            if (!ColourOf(i, j, colour)) {
                continue;
            }
            Window.PaintCell(panel, i, j, colour);
            const auto overwritten = [&](int ni, int nj) {
                TCellColour other;
                // A neighbour of the same colour needs no repaint, as the shared pixels already
                // match, so the chain ends there.
                if (ni <= Size && nj >= 1 && nj <= Size && ColourOf(ni, nj, other) &&
                    other != colour) {
                    Mark(ni, nj);
                }
            };
            overwritten(i, j + 1);
            overwritten(i + 1, j - 1);
            overwritten(i + 1, j);
            overwritten(i + 1, j + 1);
        }
    }
}

// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "commandport.h"
#include "latticestate.h"

// Paints a branch's spin panel by change, so that after every field step the panel
// shows exactly the pixels the visiting engine leaves there.
//
// The visiting engine paints every cell of the 70 x 70 corner once a sweep, in sweep
// order. Cells are 5 x 5 pixels at a pitch of 4: a cell shares its last column with
// (i + 1, j), its last row with (i, j + 1) and a corner pixel with (i + 1, j - 1) and
// (i + 1, j + 1), and of the cells covering a pixel the one painted last shows there.
// A cell whose spin is neither +1 nor -1 is never painted. So a pixel shows the colour
// of the last cell in sweep order that covers it and is painted at all.
//
// At the first step of a branch every cell is painted in sweep order, as the first
// sweep paints it. At a later step the cells whose spin changed are painted again,
// in sweep order; painting a cell overwrites a rim of the painted cells after it
// (the four above), so each of those whose colour differs is painted again after it,
// which may in turn overwrite the rim of cells after that one.
class TChangePainter {
public:
    // Cells 1..70 in each direction; rows hold one bit a column.
    static constexpr int Corner = PaintedSites;

    TChangePainter(const TSiteMap& spins, TCommandPort& window, int n)
        : Spins(spins), Window(window), Size(n < Corner ? n : Corner) {}

    // The whole corner, as the first sweep of a branch leaves it.
    void PaintAll(TMapPanel panel);

    // Site (i, j), inside the corner, changed its spin in this step (to +1 or -1).
    void NoteChange(int i, int j) {
        Mark(i, j);
        FirstRow = i < FirstRow ? i : FirstRow;
    }

    // Paints the changed cells and the cells they overwrite, then forgets the changes.
    void PaintChanges(TMapPanel panel);

private:
    struct TRowMarks {
        std::uint64_t Low = 0;   // columns 1..64
        std::uint64_t High = 0;  // columns 65..70
    };

    void Mark(int i, int j) {
        TRowMarks& row = Pending[static_cast<std::size_t>(i)];
        (j <= 64 ? row.Low : row.High) |= std::uint64_t{1} << ((j - 1) % 64);
    }
    // Removes and returns the first marked column of row i, 0 when none is.
    int TakeFirst(int i);
    // The colour of a painted cell; false when the cell is not painted at all.
    bool ColourOf(int i, int j, TCellColour& colour) const;

    const TSiteMap& Spins;
    TCommandPort& Window;
    int Size;
    int FirstRow = Corner + 1;
    std::array<TRowMarks, Corner + 2> Pending{};
};

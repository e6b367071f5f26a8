// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "forcdistribution.h"
#include "loopfigures.h"

// One minor loop: up from its low field to its high field, then down again, each branch
// with a point at every field it moves through, its start included.
struct TMinorLoop {
    std::vector<TLoopPoint> Up;
    std::vector<TLoopPoint> Down;
    friend bool operator==(const TMinorLoop&, const TMinorLoop&) = default;
};

// What the field protocols of one realization measured; each part is empty when its
// protocol was not asked for.
struct TProtocolCurves {
    TForcGrid Forc;                    // first-order reversal curves
    std::vector<TMinorLoop> Minor;     // the minor loops in the order they ran
    std::vector<TLoopPoint> Sequence;  // a point after every field of the sequence

    bool Empty() const { return Forc.Rows() == 0 && Minor.empty() && Sequence.empty(); }
};

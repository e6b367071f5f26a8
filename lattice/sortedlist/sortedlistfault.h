// SPDX-License-Identifier: MIT
#pragma once

// Deliberate faults of the sorted-list dynamics, switched on only by the tests that show
// the comparison with the reference dynamics catches them. None in every program run.
enum class TSortedListFault {
    None,
    ZeroFieldReverses,       // a local field of exactly 0 counts as unstable
    ThresholdOneDoubleLate,  // the first unstable field one double beyond the true one
    ReaderNotRefreshed,      // the last reader of a reversed spin keeps its old environment
    LastCrossedSiteLeft,     // a field step's walk passes its last site without a look
    HeadsInDownwardOrder,    // going up, the heads are still met smallest bias first
    RestoreKeepsTheSum,      // the protocols' spins set back without counting them again
};

inline TSortedListFault SortedListFault = TSortedListFault::None;

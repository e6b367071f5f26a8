// SPDX-License-Identifier: MIT
#pragma once

#include "commandport.h"
#include "latticestate.h"

// The two engines of the "Run" command. Both make the same window calls in the same
// order with the same values, raise the same errors at the same points and leave the
// same state; only the cell paints differ (the event-driven engine paints by change,
// leaving the same picture after every field step).
enum class TSweepEngine { Visiting, EventDriven };

enum class TEngineChoice {
    ByCost,       // the program's choice (RunHysteresisCommand)
    Visiting,     // the reference
    EventDriven,  // wherever skipping visits is exact, else the visiting engine
};

// Runs the command with the engine asked for and returns the engine that swept. When
// `engineUsed` is given it learns the engine as soon as it is chosen, so it is set
// even when the run then ends with an error (not when the reads before the choice fail).
TSweepEngine RunHysteresisCommandWith(TEngineChoice choice, TLatticeState& state,
                                      TCommandPort& window, TSweepEngine* engineUsed = nullptr);

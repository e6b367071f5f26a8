// SPDX-License-Identifier: MIT
#include "hysteresiscommand.h"

TSweepEngine RunHysteresisCommandWith(TEngineChoice choice, TLatticeState& state,
                                      TCommandPort& window, TSweepEngine* engineUsed) {
    // Read once, before the engine is chosen, so whichever engine sweeps works from the same
    // inputs. The empty braces below select default event-engine options.
    const TSweepInputs in = ReadSweepInputs(state, window);
    return RunSweepsWith(choice, state, window, in, {}, engineUsed);
}

void RunHysteresisCommand(TLatticeState& state, TCommandPort& window) {
    RunHysteresisCommandWith(TEngineChoice::ByCost, state, window);
}

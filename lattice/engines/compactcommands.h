// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "commandport.h"
#include "compacteventsweep.h"
#include "compactlattice.h"
#include "hysteresisengines.h"
#include "uniformgenerator.h"

// The three commands on the compact lattice, for the runner: the window's commands,
// written once over the lattice storage, so every result, map and error is the same,
// on these conditions, which the caller makes sure of:
// - the commands run in the order LEE, QRF, Run, on one lattice, from a fresh start;
// - the box texts do not change, and the size converts to 2 .. `capacity`;
// - no sum or local field can overflow the double range (the runner checks a bound).
void RunCompactLeeCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator, std::uint32_t clockSeed, int capacity);
void RunCompactQrfCommand(TCompactLattice& lattice, TCommandPort& window,
                          TUniformGenerator& generator);
// Sweeps with the engine `choice` asks for, by cost unless told, and the event-driven
// sweep's bands for the size unless told (compacteventsweep.h).
void RunCompactHysteresisCommand(TCompactLattice& lattice, TCommandPort& window, int capacity,
                                 TEngineChoice choice = TEngineChoice::ByCost,
                                 std::optional<TEventBands> bands = std::nullopt);

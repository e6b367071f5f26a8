// SPDX-License-Identifier: MIT
#include "realization.h"

#include "commands.h"
#include "compactrealization.h"
#include "hysteresiscommand.h"
#include "latticestate.h"
#include "uniformgenerator.h"

// The three commands share one lattice state and one port, so their order is fixed. Only the first
// gets the seed; the second goes on with the same generator, so its fields depend on the draws
// before it.
TRealizationResult RunWindowRealization(const TRunParameters& parameters, std::uint32_t seed,
                                        bool keepMaps, const std::atomic<bool>* stopRequested) {
    TLatticeState state(CapacityForLattice(parameters.Size));
    TUniformGenerator generator;
    THeadlessPort port(parameters, keepMaps, stopRequested);
    RunLeeCommand(state, port, generator, seed);
    RunQrfCommand(state, port, generator);
    RunHysteresisCommand(state, port);
    return port.TakeResult();
}

TRealizationResult RunRealization(const TRunParameters& parameters, std::uint32_t seed,
                                  bool keepMaps, const std::atomic<bool>* stopRequested) {
    // Decided by the parameters alone, not the seed, so all realizations of a study take the same
    // path.
    if (CompactLatticeFits(parameters)) {
        return RunCompactRealization(parameters, seed, keepMaps, stopRequested);
    }
    return RunWindowRealization(parameters, seed, keepMaps, stopRequested);
}

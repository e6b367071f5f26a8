// SPDX-License-Identifier: MIT
#include "realization.h"

#include "commands.h"
#include "compactrealization.h"
#include "hysteresiscommand.h"
#include "latticestate.h"
#include "uniformgenerator.h"

// Runs the three commands of a realization on one lattice, or repeats just the first two to
// recover its fields and constants. RunRealization chooses between the compact lattice and
// RunWindowRealization, and LatticeNumbers makes a similar choice for the numbers alone. The LEE
// command receives the seed and the QRF command goes on with the same generator, so both paths
// must keep that order to arrive at the same numbers.
TRealizationResult RunWindowRealization(const TRunParameters& parameters, std::uint32_t seed,
                                        bool keepMaps, const std::atomic<bool>* stopRequested,
                                        const std::vector<TSnapshotRequest>& snapshots) {
    TLatticeState state(CapacityForLattice(parameters.Size));
    TUniformGenerator generator;
    THeadlessPort port(parameters, keepMaps, stopRequested);
    if (keepMaps) {
        // The port holds a pointer to the spin map, so `state` is declared before it and outlives
        // it. Without kept maps the snapshot requests are ignored.
        port.WatchSpins(&state.Spin, snapshots);
    }
    RunLeeCommand(state, port, generator, seed);
    RunQrfCommand(state, port, generator);
    RunHysteresisCommand(state, port);
    return port.TakeResult();
}

TRealizationResult RunRealization(const TRunParameters& parameters, std::uint32_t seed,
                                  bool keepMaps, const std::atomic<bool>* stopRequested,
                                  const std::vector<TSnapshotRequest>& snapshots) {
    // Snapshots watch the window lattice's spin map step by step.
    if ((!keepMaps || snapshots.empty()) && CompactLatticeFits(parameters)) {
        // Requests without kept maps do not prevent the compact lattice, since the window path
        // would ignore them as well.
        return RunCompactRealization(parameters, seed, keepMaps, stopRequested);
    }
    return RunWindowRealization(parameters, seed, keepMaps, stopRequested, snapshots);
}

TNumericMaps LatticeNumbers(const TRunParameters& parameters, std::uint32_t seed,
                            TEdges edges) {
    const int n = parameters.Size;
    // A torus of Size 64 is prepared as a lattice of 65, and only its 64 x 64 block is read below.
    // The fit test and the capacity must therefore use `prepared`, while the block copies use n.
    const TRunParameters prepared =
        edges == TEdges::Periodic ? WithSize(parameters, n + 1) : parameters;
    if (CompactLatticeFits(prepared)) {
        return CompactLatticeNumbers(prepared, seed, n);
    }
    TLatticeState state(CapacityForLattice(prepared.Size));
    TUniformGenerator generator;
    THeadlessPort port(prepared, false, nullptr);
    // No hysteresis command follows: the numbers are complete once these two have run.
    RunLeeCommand(state, port, generator, seed);
    RunQrfCommand(state, port, generator);
    return {n, BlockValues(state.RandomField, n), BlockValues(state.Exchange, n)};
}

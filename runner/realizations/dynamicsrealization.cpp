// SPDX-License-Identifier: MIT
#include "dynamicsrealization.h"

#include <optional>

#include "commands.h"
#include "compactcommands.h"
#include "compactrealization.h"
#include "dynamicsrun.h"
#include "latticestate.h"
#include "protocolrealization.h"
#include "sorteddynamicsrun.h"
#include "uniformgenerator.h"

namespace {

// The surface ratio of dilution over the torus itself, and its map of exchange constants
// when maps are kept: the exchange command's first N x N uniform numbers are the torus
// sites' own, and a site is enhanced when its number lies below the dilution level.
double TorusExchange(const TRunParameters& parameters, std::uint32_t seed, TWholeMaps* maps) {
    const int n = parameters.Size;
    const double dilution =
        static_cast<double>(parameters.Values[ParameterIndex(TParameter::DilutionLevel)]);
    // A generator of its own, seeded as the exchange command's was, replays the same draws from
    // the start and leaves the preparation's generator alone. One number must be taken per site in
    // row order; skipping or reordering a draw would mark other sites than the lattice really
    // enhanced.
    TUniformGenerator generator;
    generator.Seed(seed);
    std::int32_t enhanced = 0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            const bool isEnhanced = generator.NextUniform() < dilution;
            enhanced += isEnhanced ? 1 : 0;
            if (maps != nullptr) {
                maps->Colour(TMapPanel::Lee, i, j, n,
                             isEnhanced ? TCellColour::Red : TCellColour::White);
            }
        }
    }
    // The division is done in long double and rounded to double once. A 4 x 4 torus with 6
    // enhanced sites gives 6 / 16 = 0.375.
    return static_cast<double>(static_cast<long double>(enhanced) / (n * n));
}

// What the preparation reported for the lattice the loops run on.
void KeepPreparation(TRealizationResult& first, const TRealizationResult& prepared,
                     const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
                     const TDynamicsOptions& options) {
    const auto ratio = static_cast<int>(TFigure::SurfaceRatio);
    // A loop's own port never sees the exchange command, so without this copy the loop's surface
    // ratio would stay empty. Periodic edges replace the value below, because the preparation
    // counted over its larger lattice.
    first.Figures[ratio] = prepared.Figures[ratio];
    if (options.Edges == TEdges::Periodic) {
        // The preparation's maps show its (N + 1) x (N + 1) lattice; the initial
        // exchange energies follow the copied edges and are left out.
        first.Figures[ratio] = TorusExchange(parameters, seed, keepMaps ? &first.Maps : nullptr);
        return;
    }
    for (const TMapPanel panel : {TMapPanel::Lee, TMapPanel::Energy}) {
        const TWholeMap& map = prepared.Maps.Map(panel);
        for (int i = 1; i <= map.Size; ++i) {
            for (int j = 1; j <= map.Size; ++j) {
                // Only cells the preparation coloured are copied, so an uncoloured cell stays
                // uncoloured in the result.
                if (map.Coloured(i, j)) {
                    first.Maps.Colour(panel, i, j, map.Size, map.Colour(i, j));
                }
            }
        }
    }
}

}  // namespace

void CheckDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options) {
    // Copied edges are prepared at the very size asked for, so the limits below concern the torus
    // alone.
    if (options.Edges != TEdges::Periodic) {
        return;
    }
    if (parameters.Size < 3 || parameters.Size >= MaxRunnerLatticeSize) {
        throw TInputError{"--size: '" + parameters.Text(TParameter::LatticeSize) +
                          "' is not a valid size with --edges periodic: use 3 to " +
                          std::to_string(MaxRunnerLatticeSize - 1) + "."};
    }
}

namespace {

// The loops on a prepared lattice: `runLoop(port, loop)` runs one.
template <typename RunLoop>
TRealizationResult RunLoops(const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
                            const std::atomic<bool>* stopRequested, const TDynamicsOptions& options,
                            const TRealizationResult& prepared, RunLoop&& runLoop) {
    TRealizationResult first;
    for (int loop = 0; loop < options.Loops; ++loop) {
        // Each loop gets a fresh port, so its points and figures start empty, while the lattice
        // and the run live in the caller's closure and outlast the port. A stop request thrown
        // from a port call leaves through here and discards the loops gathered so far.
        THeadlessPort port(parameters, keepMaps && loop == 0, stopRequested);
        runLoop(port, loop);
        TRealizationResult result = port.TakeResult();
        KeepPreparation(result, prepared, parameters, seed, keepMaps && loop == 0, options);
        if (loop == 0) {
            first = std::move(result);
        } else {
            // With Loops = 3, loop 0 becomes the result itself and LaterLoops holds loops 1 and 2
            // in running order.
            first.LaterLoops.push_back(std::move(result));
        }
    }
    return first;
}

// The parameters used for drawing the lattice, not for sweeping it: a periodic size of 4 prepares
// 5 x 5 sites, while the loops keep reading 4 from the unchanged parameters.
TRunParameters PreparationOf(const TRunParameters& parameters, const TDynamicsOptions& options) {
    return options.Edges == TEdges::Periodic ? WithSize(parameters, parameters.Size + 1)
                                             : parameters;
}

}  // namespace

bool SortedDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options) {
    // The test is made on the lattice that is really prepared, which on a torus is one site wider
    // than the size asked for.
    const TRunParameters preparation = PreparationOf(parameters, options);
    if (!CompactLatticeFits(preparation)) {
        return false;
    }
    // CompactLatticeFits has already found that every box converts, so this read cannot throw; the
    // order of the two tests matters. A constant of exactly zero is accepted.
    THeadlessPort port(preparation, false, nullptr);
    return !(port.ReadReal(TParameter::EnhancementConstant) < 0.0L);
}

std::optional<TRealizationResult> RunSortedDynamicsRealization(
    const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
    const std::atomic<bool>* stopRequested, const TDynamicsOptions& options,
    const TProtocolOptions& protocols, const std::vector<TSnapshotRequest>& snapshots) {
    const TRunParameters preparation = PreparationOf(parameters, options);
    const int capacity = CapacityForLattice(preparation.Size);
    // One lattice per thread serves successive calls, so the scalars left by the previous
    // realization must be cleared before the commands run.
    thread_local TCompactLattice lattice;
    lattice.ClearScalars();  // a realization starts from a fresh program
    TUniformGenerator generator;
    THeadlessPort prepare(preparation, keepMaps, stopRequested);
    // Both commands draw from one generator, so the random fields continue where the exchange
    // constants stopped. Swapping the two would change every number after the seed.
    RunCompactLeeCommand(lattice, prepare, generator, seed, capacity);
    RunCompactQrfCommand(lattice, prepare, generator);
    const TRealizationResult prepared = prepare.TakeResult();

    // The run takes the torus size N, but the capacity of the prepared lattice, in which the sites
    // are stored.
    TSortedDynamicsRun run(lattice, parameters.Size, options, capacity);
    // This can be known only once the lattice has been drawn. Giving up here, before any loop,
    // costs no more than the preparation.
    if (!run.Fits()) {
        return std::nullopt;
    }
    TRealizationResult first =
        RunLoops(parameters, seed, keepMaps, stopRequested, options, prepared,
                 [&](THeadlessPort& port, int loop) {
                     if (keepMaps && loop == 0 && !snapshots.empty()) {
                         // The watch must be set before the loop starts, because drawing the
                         // loop's frame is what prepares the requests. The reader refers to the
                         // run, which outlives this port.
                         port.WatchSpins([&run](int n) { return run.SpinEntries(n); }, snapshots,
                                         options.Dynamics == TDynamics::Adiabatic);
                     }
                     run.RunLoop(port, loop, keepMaps && loop == 0);
                 });
    // The avalanches are taken over before the protocols go on using the same run.
    first.Avalanches = run.Avalanches().Each;
    first.AvalancheTally = run.Avalanches().Tally;
    if (protocols.Any()) {
        first.Protocols = RunProtocolCurves(run, parameters, options, protocols, stopRequested);
    }
    return first;
}

TRealizationResult RunReferenceDynamicsRealization(const TRunParameters& parameters,
                                                   std::uint32_t seed, bool keepMaps,
                                                   const std::atomic<bool>* stopRequested,
                                                   const TDynamicsOptions& options,
                                                   const TProtocolOptions& protocols,
                                                   const std::vector<TSnapshotRequest>& snapshots) {
    const TRunParameters preparation = PreparationOf(parameters, options);
    // This lattice is made anew for each call, so there are no earlier scalars to clear.
    TLatticeState state(CapacityForLattice(preparation.Size));
    TUniformGenerator generator;
    THeadlessPort prepare(preparation, keepMaps, stopRequested);
    RunLeeCommand(state, prepare, generator, seed);
    RunQrfCommand(state, prepare, generator);
    const TRealizationResult prepared = prepare.TakeResult();

    // The loops' lattice goes before the protocols make one of their own.
    std::optional<TDynamicsRun> run;
    run.emplace(state, options);
    TRealizationResult first =
        RunLoops(parameters, seed, keepMaps, stopRequested, options, prepared,
                 [&](THeadlessPort& port, int loop) {
                     if (keepMaps && loop == 0 && !snapshots.empty()) {
                         port.WatchSpins([&state](int n) { return SpinEntries(state.Spin, n); },
                                         snapshots, options.Dynamics == TDynamics::Adiabatic);
                     }
                     run->RunLoop(port, loop);
                 });
    first.Avalanches = run->Avalanches().Each;
    first.AvalancheTally = run->Avalanches().Tally;
    // The avalanches must be read before this point, since the run is gone afterwards. The
    // protocols are given the prepared state instead.
    run.reset();
    if (protocols.Any()) {
        first.Protocols = RunProtocolCurves(state, parameters, options, protocols, stopRequested);
    }
    return first;
}

TRealizationResult RunDynamicsRealization(const TRunParameters& parameters, std::uint32_t seed,
                                          bool keepMaps, const std::atomic<bool>* stopRequested,
                                          const TDynamicsOptions& options,
                                          const TProtocolOptions& protocols,
                                          const std::vector<TSnapshotRequest>& snapshots) {
    // The choice falls in two stages: first from the parameters alone, then from the drawn
    // lattice, when the sorted run may still return nothing.
    if (SortedDynamicsFit(parameters, options)) {
        if (std::optional<TRealizationResult> result = RunSortedDynamicsRealization(
                parameters, seed, keepMaps, stopRequested, options, protocols, snapshots)) {
            return std::move(*result);
        }
    }
    // The reference engine starts again from the same seed with its own generator and lattice, so
    // an abandoned sorted attempt leaves no trace in the result.
    return RunReferenceDynamicsRealization(parameters, seed, keepMaps, stopRequested, options,
                                           protocols, snapshots);
}

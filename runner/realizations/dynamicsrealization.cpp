// SPDX-License-Identifier: MIT
#include "dynamicsrealization.h"

#include <optional>

#include "commands.h"
#include "dynamicsrun.h"
#include "latticestate.h"
#include "protocolrealization.h"
#include "uniformgenerator.h"

namespace {

// The surface ratio of dilution over the torus itself, and its map of exchange constants
// when maps are kept: the exchange command's first N x N uniform numbers are the torus
// sites' own, and a site is enhanced when its number lies below the dilution level.
double TorusExchange(const TRunParameters& parameters, std::uint32_t seed, TWholeMaps* maps) {
    const int n = parameters.Size;
    const double dilution =
        static_cast<double>(parameters.Values[ParameterIndex(TParameter::DilutionLevel)]);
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
    return static_cast<double>(static_cast<long double>(enhanced) / (n * n));
}

// What the preparation reported for the lattice the loops run on.
void KeepPreparation(TRealizationResult& first, const TRealizationResult& prepared,
                     const TRunParameters& parameters, std::uint32_t seed, bool keepMaps,
                     const TDynamicsOptions& options) {
    const auto ratio = static_cast<int>(TFigure::SurfaceRatio);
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
                if (map.Coloured(i, j)) {
                    first.Maps.Colour(panel, i, j, map.Size, map.Colour(i, j));
                }
            }
        }
    }
}

}  // namespace

void CheckDynamicsFit(const TRunParameters& parameters, const TDynamicsOptions& options) {
    if (options.Edges != TEdges::Periodic) {
        return;
    }
    if (parameters.Size < 3 || parameters.Size >= MaxRunnerLatticeSize) {
        throw TInputError{"--size: '" + parameters.Text(TParameter::LatticeSize) +
                          "' is not a valid size with --edges periodic: use 3 to " +
                          std::to_string(MaxRunnerLatticeSize - 1) + "."};
    }
}

TRealizationResult RunDynamicsRealization(const TRunParameters& parameters, std::uint32_t seed,
                                          bool keepMaps, const std::atomic<bool>* stopRequested,
                                          const TDynamicsOptions& options,
                                          const TProtocolOptions& protocols) {
    const bool periodic = options.Edges == TEdges::Periodic;
    const TRunParameters preparation =
        periodic ? WithSize(parameters, parameters.Size + 1) : parameters;
    TLatticeState state(CapacityForLattice(preparation.Size));
    TUniformGenerator generator;
    THeadlessPort prepare(preparation, keepMaps, stopRequested);
    RunLeeCommand(state, prepare, generator, seed);
    RunQrfCommand(state, prepare, generator);
    const TRealizationResult prepared = prepare.TakeResult();

    // The loops' lattice goes before the protocols make one of their own.
    std::optional<TDynamicsRun> run;
    run.emplace(state, options);
    TRealizationResult first;
    for (int loop = 0; loop < options.Loops; ++loop) {
        THeadlessPort port(parameters, keepMaps && loop == 0, stopRequested);
        run->RunLoop(port, loop);
        TRealizationResult result = port.TakeResult();
        KeepPreparation(result, prepared, parameters, seed, keepMaps && loop == 0, options);
        if (loop == 0) {
            first = std::move(result);
        } else {
            first.LaterLoops.push_back(std::move(result));
        }
    }
    first.Avalanches = run->Avalanches().Each;
    first.AvalancheTally = run->Avalanches().Tally;
    run.reset();
    if (protocols.Any()) {
        first.Protocols = RunProtocolCurves(state, parameters, options, protocols, stopRequested);
    }
    return first;
}

// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <memory>

#include "commands.h"
#include "compactcommands.h"
#include "compactlattice.h"
#include "dynamicsrun.h"
#include "hysteresisengines.h"
#include "quietwindow.h"
#include "sorteddynamicsrun.h"

// The relaxed and adiabatic dynamics against the window's on the same lattices: one loop
// without drawing on an N x N lattice prepared with the initial texts (dilution 0.04,
// constant 10, random fields of deviation 2), fields from 3 to -3 and back, 300 steps for
// the window's and the relaxed dynamics. Compare by the ratios within one run.

namespace {

// Arguments: N, dynamics (0 the window's with the program's engine choice, 1 relaxed,
// 2 adiabatic), edges (0 copied, 1 periodic), shapes (1: every avalanche kept, its shape
// measured).
void BM_Dynamics(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    TDynamicsOptions options;
    options.Dynamics = static_cast<TDynamics>(bench.range(1));
    options.Edges = bench.range(2) == 0 ? TEdges::Copied : TEdges::Periodic;
    options.KeepAvalanches = bench.range(3) != 0;
    auto lattice = std::make_unique<TLatticeState>(CapacityForLattice(n));
    TQuietWindow window;
    TUniformGenerator generator;
    window.Set(TParameter::LatticeSize, n);
    RunLeeCommand(*lattice, window, generator, 1);
    RunQrfCommand(*lattice, window, generator);
    for (auto _ : bench) {
        if (options.Dynamics == TDynamics::Window) {
            RunHysteresisCommandWith(TEngineChoice::ByCost, *lattice, window);
        } else {
            FillBlock(lattice->Spin, n, 1.0);
            TDynamicsRun run(*lattice, options);
            run.RunLoop(window, 0);
        }
        benchmark::DoNotOptimize(lattice->Spin.Values.data());
    }
}

BENCHMARK(BM_Dynamics)
    ->ArgNames({"N", "dynamics", "edges", "shapes"})
    ->ArgsProduct({{300, 1000}, {0, 1, 2}, {0}, {0}})
    ->Args({1000, 1, 1, 0})
    ->Args({1000, 2, 1, 0})
    ->Args({300, 2, 0, 1})
    ->Args({1000, 2, 0, 1})
    ->Args({1000, 2, 1, 1})
    ->Unit(benchmark::kMillisecond);

// The largest lattice of the goals, timed once.
BENCHMARK(BM_Dynamics)
    ->ArgNames({"N", "dynamics", "edges", "shapes"})
    ->ArgsProduct({{4096}, {1, 2}, {0}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The runner's engines on its compact lattice, N x N sites (a torus of N takes a lattice of
// N + 1): the window's dynamics (its engine choice by cost), and the relaxed and adiabatic
// dynamics by the sorted-list method, whose sort of the random fields each loop pays here.
// Arguments as BM_Dynamics.
void BM_CompactDynamics(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    TDynamicsOptions options;
    options.Dynamics = static_cast<TDynamics>(bench.range(1));
    options.Edges = bench.range(2) == 0 ? TEdges::Copied : TEdges::Periodic;
    options.KeepAvalanches = bench.range(3) != 0;
    const int prepared = n + (options.Edges == TEdges::Periodic ? 1 : 0);
    TCompactLattice lattice;
    lattice.ReportsSpins = false;
    TQuietWindow window;
    TUniformGenerator generator;
    window.Set(TParameter::LatticeSize, prepared);
    RunCompactLeeCommand(lattice, window, generator, 1, prepared);
    RunCompactQrfCommand(lattice, window, generator);
    window.Set(TParameter::LatticeSize, n);
    for (auto _ : bench) {
        if (options.Dynamics == TDynamics::Window) {
            RunCompactHysteresisCommand(lattice, window, n);
        } else {
            for (std::size_t k = 0; k < static_cast<std::size_t>(prepared) * prepared; ++k) {
                lattice.Flags()[k] &= static_cast<std::uint8_t>(~compact_site::SpinDown);
            }
            TSortedDynamicsRun run(lattice, n, options, prepared);
            run.RunLoop(window, 0, false);
        }
        benchmark::DoNotOptimize(lattice.Flags());
    }
}

BENCHMARK(BM_CompactDynamics)
    ->ArgNames({"N", "dynamics", "edges", "shapes"})
    ->ArgsProduct({{300, 1000}, {0, 1, 2}, {0}, {0}})
    ->Args({1000, 1, 1, 0})
    ->Args({1000, 2, 1, 0})
    ->Args({300, 2, 0, 1})
    ->Args({1000, 2, 0, 1})
    ->Args({1000, 2, 1, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_CompactDynamics)
    ->ArgNames({"N", "dynamics", "edges", "shapes"})
    ->ArgsProduct({{4000}, {0, 1, 2}, {0}, {0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

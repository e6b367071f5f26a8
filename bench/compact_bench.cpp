// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <string>

#include "compactcommands.h"
#include "compactrealization.h"
#include "realization.h"

// A whole realization (both preparing commands and "Run") on the window's lattice, with
// the engine the program chooses, against the compact lattice, side by side for each
// size and number of field steps; the counter is the time per site.

namespace {

TRunParameters Parameters(int n, int steps) {
    TRunParameters parameters = DefaultParameters();
    parameters.Texts[0] = std::to_string(n);
    parameters.Texts[6] = std::to_string(steps);
    ConvertAndCheck(parameters);
    return parameters;
}

template <bool Compact>
void BM_Realization(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const TRunParameters parameters = Parameters(n, static_cast<int>(bench.range(1)));
    for (auto _ : bench) {
        const TRealizationResult result = Compact
                                              ? RunCompactRealization(parameters, 1, false, nullptr)
                                              : RunWindowRealization(parameters, 1, false, nullptr);
        benchmark::DoNotOptimize(result.Figures.data());
    }
    bench.counters["s/site"] = benchmark::Counter(
        static_cast<double>(n) * n,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (const int steps : {10, 30, 100, 300}) {
        for (const int n : {50, 300, 1000}) {
            b->Args({n, steps});
        }
    }
    b->Args({4000, 300});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Realization, false)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Realization, true)->Apply(Sizes);

// "Run" alone on a prepared compact lattice, with each of its sweeps: where the event-driven
// sweep overtakes the visiting one. The counter is the time per site and run.
void BM_CompactRun(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const TRunParameters parameters = Parameters(n, static_cast<int>(bench.range(1)));
    const TEngineChoice engine =
        bench.range(2) == 0 ? TEngineChoice::Visiting : TEngineChoice::EventDriven;
    TCompactLattice lattice;
    TUniformGenerator generator;
    THeadlessPort port(parameters, false, nullptr);
    RunCompactLeeCommand(lattice, port, generator, 1, n);
    RunCompactQrfCommand(lattice, port, generator);
    for (auto _ : bench) {
        RunCompactHysteresisCommand(lattice, port, n, engine);
    }
    bench.counters["s/site"] = benchmark::Counter(
        static_cast<double>(n) * n,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CompactRun)
    ->ArgNames({"N", "steps", "event"})
    ->ArgsProduct({{20, 100, 300, 1000, 2000}, {10, 30, 60, 100, 300}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A lattice far beyond the caches: timed once.
BENCHMARK(BM_CompactRun)
    ->Name("BM_CompactRunLarge")
    ->ArgNames({"N", "steps", "event"})
    ->Args({4000, 300, 0})
    ->Args({4000, 300, 1})
    ->Args({4000, 3000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "commands.h"
#include "hysteresisengines.h"
#include "quietwindow.h"
#include "textconversion.h"

// The two sweep engines side by side on the same lattices: "Run" without drawing for
// an N x N lattice prepared with the initial texts (dilution 0.04, constant 10, random
// fields of deviation 2), fields from 3 to -3 and back in the given number of steps.
// Compare the engines by the ratio of their times within one run of this program.

namespace {

// Arguments: N, steps, engine (0 visiting, 1 event-driven, 2 the program's choice).
void BM_Engine(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const long steps = bench.range(1);
    const auto choice = bench.range(2) == 0   ? TEngineChoice::Visiting
                        : bench.range(2) == 1 ? TEngineChoice::EventDriven
                                              : TEngineChoice::ByCost;
    auto lattice = std::make_unique<TLatticeState>(n < 300 ? 300 : n);
    TQuietWindow window;
    TUniformGenerator generator;
    window.Set(TParameter::LatticeSize, n);
    window.Set(TParameter::FieldSteps, steps);
    RunLeeCommand(*lattice, window, generator, 1);
    RunQrfCommand(*lattice, window, generator);
    TSweepEngine engine = TSweepEngine::Visiting;
    for (auto _ : bench) {
        engine = RunHysteresisCommandWith(choice, *lattice, window);
        benchmark::DoNotOptimize(lattice->Spin.Values.data());
    }
    bench.SetLabel(engine == TSweepEngine::Visiting ? "visiting" : "event-driven");
    bench.counters["ns/site/step"] = benchmark::Counter(
        static_cast<double>(n) * n * static_cast<double>(steps + 2),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The goals' sizes, both engines. Long runs are timed once.
BENCHMARK(BM_Engine)
    ->ArgNames({"N", "steps", "engine"})
    ->Args({300, 300, 0})
    ->Args({300, 300, 1})
    ->Args({300, 3000, 1})
    ->Args({300, 30000, 1})
    ->Args({1000, 300, 1})
    ->Args({1000, 3000, 1})
    ->Args({1000, 30000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)
    ->ArgNames({"N", "steps", "engine"})
    ->Args({300, 3000, 0})
    ->Args({300, 30000, 0})
    ->Args({1000, 300, 0})
    ->Args({1000, 3000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Where the choice turns: few steps, small and large lattices, all three choices.
BENCHMARK(BM_Engine)
    ->Name("BM_EngineCrossover")
    ->ArgNames({"N", "steps", "engine"})
    ->ArgsProduct({{4, 20, 100, 300, 1000}, {2, 10, 30, 60, 100, 200}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// Large lattices, where the event-driven engine waits on memory: timed once.
BENCHMARK(BM_Engine)
    ->Name("BM_EngineCrossoverLarge")
    ->ArgNames({"N", "steps", "engine"})
    ->ArgsProduct({{2000, 3000}, {30, 60, 120, 200}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

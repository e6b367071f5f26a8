// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "commands.h"
#include "hysteresisengines.h"
#include "quietwindow.h"
#include "textconversion.h"

namespace {

// "Run" for an N x N lattice prepared with the given enhancement constant and
// otherwise the initial texts, 300 field steps: 302 sweeps of N^2 site visits each,
// swept by the program's choice of engine or by the visiting engine alone.
void RunSweeps(benchmark::State& bench, const char32_t* enhancement,
               TEngineChoice choice = TEngineChoice::ByCost) {
    const int n = static_cast<int>(bench.range(0));
    auto lattice = std::make_unique<TLatticeState>();
    TQuietWindow window;
    TUniformGenerator generator;
    const std::string size = std::to_string(n);
    window.Texts[TParameter::LatticeSize] = std::u32string(size.begin(), size.end());
    window.Texts[TParameter::EnhancementConstant] = enhancement;
    RunLeeCommand(*lattice, window, generator, 1);
    RunQrfCommand(*lattice, window, generator);
    for (auto _ : bench) {
        RunHysteresisCommandWith(choice, *lattice, window);
        benchmark::DoNotOptimize(lattice->Spin.Values.data());
    }
    bench.counters["visits/s"] =
        benchmark::Counter(302.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

// K = 10: the initial texts.
void BM_HysteresisSweep(benchmark::State& bench) {
    RunSweeps(bench, U"10");
}
BENCHMARK(BM_HysteresisSweep)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// K = 0.3: neighbour sums that are not exact in double.
void BM_HysteresisSweepExtendedSums(benchmark::State& bench) {
    RunSweeps(bench, U"0.3");
}
BENCHMARK(BM_HysteresisSweepExtendedSums)->Arg(300)->Unit(benchmark::kMillisecond);

// The visiting engine alone: every site at every step, the reference.
void BM_VisitingSweep(benchmark::State& bench) {
    RunSweeps(bench, U"10", TEngineChoice::Visiting);
}
BENCHMARK(BM_VisitingSweep)->Arg(20)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

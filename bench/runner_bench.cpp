// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <numeric>
#include <string>

#include "commands.h"
#include "hysteresiscommand.h"
#include "headlessport.h"
#include "realization.h"
#include "scanjob.h"
#include "unitqueue.h"
#include "unitrunner.h"

namespace {

TRunParameters Parameters(int n) {
    TRunParameters parameters = DefaultParameters();
    parameters.Texts[0] = std::to_string(n);
    ConvertAndCheck(parameters);
    return parameters;
}

// The field steps of the initial texts: 151 down and 151 up, each visiting every site.
double Visits(int n) {
    return 302.0 * n * n;
}

// "Run" alone through the runner's port on a prepared lattice: the engine's cost per
// site visit, for comparison with the whole realization below.
void BM_RunCommand(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const TRunParameters parameters = Parameters(n);
    TLatticeState state(CapacityForLattice(n));
    TUniformGenerator generator;
    THeadlessPort port(parameters, false, nullptr);
    RunLeeCommand(state, port, generator, 1);
    RunQrfCommand(state, port, generator);
    for (auto _ : bench) {
        RunHysteresisCommand(state, port);
    }
    bench.counters["visits/s"] =
        benchmark::Counter(Visits(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunCommand)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// What a realization adds to "Run": a fresh lattice, "Run LEE Constants" and "Run QRF
// Fields".
void BM_PrepareLattice(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const TRunParameters parameters = Parameters(n);
    for (auto _ : bench) {
        TLatticeState state(CapacityForLattice(n));
        TUniformGenerator generator;
        THeadlessPort port(parameters, false, nullptr);
        RunLeeCommand(state, port, generator, 1);
        RunQrfCommand(state, port, generator);
        benchmark::DoNotOptimize(state.RandomField.Values.data());
    }
}
BENCHMARK(BM_PrepareLattice)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// One whole realization as the runner makes it: a fresh lattice, LEE, QRF and Run.
void BM_Realization(benchmark::State& bench) {
    const int n = static_cast<int>(bench.range(0));
    const TRunParameters parameters = Parameters(n);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(RunRealization(parameters, 1, false, nullptr));
    }
    bench.counters["visits/s"] =
        benchmark::Counter(Visits(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Realization)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

// Eight realizations at N = 200 on one thread and on two, as the runner schedules them.
void BM_Study(benchmark::State& bench) {
    TScanJob job;
    job.Points = {Parameters(200)};
    job.Seed = 1;
    job.Realizations = 8;
    const int threads = static_cast<int>(bench.range(0));
    for (auto _ : bench) {
        TUnitQueue queue;
        std::vector<long long> units(static_cast<std::size_t>(job.UnitCount()));
        std::iota(units.begin(), units.end(), 0LL);
        queue.Add(units);
        queue.Close();
        const TUnitWork work{
            [&job](long long unit) { return RunUnit(job, unit, nullptr); },
            [](long long, TRealizationResult&& result) { benchmark::DoNotOptimize(result); },
            [] {}};
        benchmark::DoNotOptimize(
            RunUnits(queue, threads, work, nullptr, std::chrono::milliseconds(100)));
    }
}
BENCHMARK(BM_Study)->ArgName("threads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

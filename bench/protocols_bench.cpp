// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <memory>

#include "branchfields.h"
#include "commands.h"
#include "dynamicsrun.h"
#include "quietwindow.h"
#include "reversalcurves.h"
#include "stabledynamics.h"

// A set of 100 first-order reversal curves against one major loop of the same dynamics, on
// the same N x N lattice prepared with the initial texts (dilution 0.04, constant 10,
// random fields of deviation 2), fields from 3 to -3 and back in 600 steps of 0.02. The
// reversal fields are every third field from -3 to 2.94, so the curves cover the whole
// branch and an average curve half of it. Compare by the ratio of the two within one run
// (--benchmark_enable_random_interleaving on this shared machine).

namespace {

constexpr int Steps = 600;

struct TBench {
    std::unique_ptr<TLatticeState> Lattice;
    TQuietWindow Window;
};

std::unique_ptr<TBench> Prepared(int n) {
    auto bench = std::make_unique<TBench>();
    bench->Lattice = std::make_unique<TLatticeState>(CapacityForLattice(n));
    bench->Window.Set(TParameter::LatticeSize, n);
    bench->Window.Set(TParameter::FieldSteps, Steps);
    TUniformGenerator generator;
    RunLeeCommand(*bench->Lattice, bench->Window, generator, 1);
    RunQrfCommand(*bench->Lattice, bench->Window, generator);
    return bench;
}

TDynamicsOptions Options(const benchmark::State& state) {
    return {static_cast<TDynamics>(state.range(1)), TStart::Up, TEdges::Copied, 1, false};
}

// Arguments: N, dynamics (1 relaxed, 2 adiabatic).
void BM_MajorLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto bench = Prepared(n);
    for (auto _ : state) {
        FillBlock(bench->Lattice->Spin, n, 1.0);
        TDynamicsRun run(*bench->Lattice, Options(state));
        run.RunLoop(bench->Window, 0);
        benchmark::DoNotOptimize(bench->Lattice->Spin.Values.data());
    }
}

void BM_ReversalCurves(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto bench = Prepared(n);
    double applied = 0;
    const TBranchFields fields =
        ComputeBranchFields(ReadSweepInputs(bench->Window, CapacityForLattice(n), applied));
    std::vector<std::size_t> steps;
    for (std::size_t s = 3; steps.size() < 100; s += 3) {
        steps.push_back(s);  // H_r = 2.94, 2.88, ..., -3
    }
    for (auto _ : state) {
        TStableDynamics dynamics(*bench->Lattice, n, Options(state), fields.InitialField);
        const TForcGrid grid = RunReversalCurves(dynamics, fields.Descending, steps, [] {});
        benchmark::DoNotOptimize(grid.Magnetization.data());
    }
}

BENCHMARK(BM_MajorLoop)
    ->ArgNames({"N", "dynamics"})
    ->ArgsProduct({{300, 1000}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReversalCurves)
    ->ArgNames({"N", "dynamics"})
    ->ArgsProduct({{300, 1000}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

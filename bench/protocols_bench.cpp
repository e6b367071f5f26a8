// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <memory>

#include "branchfields.h"
#include "commands.h"
#include "compactcommands.h"
#include "dynamicsrun.h"
#include "quietwindow.h"
#include "reversalcurves.h"
#include "sorteddynamicsrun.h"
#include "sortedprotocoldynamics.h"
#include "stabledynamics.h"

// A set of 100 first-order reversal curves against one major loop of the same dynamics, on
// the same N x N lattice prepared with the initial texts (dilution 0.04, constant 10,
// random fields of deviation 2), fields from 3 to -3 and back in 600 steps of 0.02. The
// reversal fields are every third field from -3 to 2.94, so the curves cover the whole
// branch and an average curve half of it. Compare by the ratio of the two within one run
// (--benchmark_enable_random_interleaving on this shared machine). BM_Sorted* run the
// same on the runner's compact lattice by the sorted-list method, which the runner uses
// wherever the exchange constants are >= 0.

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

// The 100 reversal steps: every third field, H_r = 2.94, 2.88, ..., -3.
std::vector<std::size_t> ReversalSteps() {
    std::vector<std::size_t> steps;
    for (std::size_t s = 3; steps.size() < 100; s += 3) {
        steps.push_back(s);
    }
    return steps;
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
    const std::vector<std::size_t> steps = ReversalSteps();
    for (auto _ : state) {
        TStableDynamics dynamics(*bench->Lattice, n, Options(state), fields.InitialField);
        const TForcGrid grid = RunReversalCurves(dynamics, fields.Descending, steps, [] {});
        benchmark::DoNotOptimize(grid.Magnetization.data());
    }
}

struct TCompactBench {
    TCompactLattice Lattice;
    TQuietWindow Window;
};

std::unique_ptr<TCompactBench> CompactPrepared(int n) {
    auto bench = std::make_unique<TCompactBench>();
    bench->Lattice.ReportsSpins = false;
    bench->Window.Set(TParameter::LatticeSize, n);
    bench->Window.Set(TParameter::FieldSteps, Steps);
    TUniformGenerator generator;
    RunCompactLeeCommand(bench->Lattice, bench->Window, generator, 1, n);
    RunCompactQrfCommand(bench->Lattice, bench->Window, generator);
    return bench;
}

void SetSpinsUp(TCompactLattice& lattice, int n) {
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) * static_cast<std::size_t>(n); ++k) {
        lattice.Flags()[k] &= static_cast<std::uint8_t>(~compact_site::SpinDown);
    }
}

// The major loop, the sort of the random fields included.
void BM_SortedMajorLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto bench = CompactPrepared(n);
    for (auto _ : state) {
        SetSpinsUp(bench->Lattice, n);
        TSortedDynamicsRun run(bench->Lattice, n, Options(state), n);
        run.RunLoop(bench->Window, 0, false);
        benchmark::DoNotOptimize(bench->Lattice.Flags());
    }
}

// The curves on the lattice a major loop left, as the runner runs them after its loops.
void BM_SortedReversalCurves(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto bench = CompactPrepared(n);
    double applied = 0;
    const TBranchFields fields = ComputeBranchFields(ReadSweepInputs(bench->Window, n, applied));
    const std::vector<std::size_t> steps = ReversalSteps();
    SetSpinsUp(bench->Lattice, n);
    TSortedDynamicsRun run(bench->Lattice, n, Options(state), n);
    run.RunLoop(bench->Window, 0, false);
    for (auto _ : state) {
        TSortedProtocolDynamics dynamics(run.ListLattice(), Options(state), fields.InitialField);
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
BENCHMARK(BM_SortedMajorLoop)
    ->ArgNames({"N", "dynamics"})
    ->ArgsProduct({{300, 1000}, {1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedReversalCurves)
    ->ArgNames({"N", "dynamics"})
    ->ArgsProduct({{300, 1000}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

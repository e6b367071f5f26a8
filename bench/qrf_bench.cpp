// SPDX-License-Identifier: MIT
// "Run QRF Fields" at N = 1000 with the program's logarithm, against the same fill with
// the C library's logl (whose last bits depend on the processor), and the two logarithms
// alone on the polar method's arguments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "boundarycopy.h"
#include "checkedarith.h"
#include "commands.h"
#include "extendedlog.h"
#include "normaldeviate.h"
#include "quietwindow.h"

namespace {

// Times the random-field command with two logarithms, then each logarithm by itself, so the share
// of the logarithm in the whole fill can be judged. The command benchmarks each build a prepared
// lattice outside the timed loop and refill its random fields in every iteration. The logarithm
// benchmarks share one fixed list of arguments, so they differ only in the function called.
constexpr int Size = 1000;

struct TPreparedLattice {
    std::unique_ptr<TLatticeState> lattice = std::make_unique<TLatticeState>(Size);
    TQuietWindow window;
    TUniformGenerator generator;

    TPreparedLattice() {
        // Must spell the same number as Size and be set before the command below reads it; the
        // window's own initial text is 20.
        window.Texts[TParameter::LatticeSize] = U"1000";
        RunLeeCommand(*lattice, window, generator, 1);
    }
};

void BM_QrfCommand(benchmark::State& bench) {
    TPreparedLattice prepared;
    for (auto _ : bench) {
        // The generator runs on between iterations, so each fill draws new deviates instead of
        // repeating the first.
        RunQrfCommand(*prepared.lattice, prepared.window, prepared.generator);
        benchmark::DoNotOptimize(prepared.lattice->RandomField.Values.data());
    }
    // One iteration counts 1,000,000 sites; at 50 ms each the counter shows 20 million sites per
    // second.
    bench.counters["sites/s"] = benchmark::Counter(static_cast<double>(Size) * Size,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QrfCommand)->Unit(benchmark::kMillisecond);

// The command's steps with std::log in place of the program's logarithm.
void BM_QrfCommandWithLibraryLog(benchmark::State& bench) {
    TPreparedLattice prepared;
    TLatticeState& state = *prepared.lattice;
    for (auto _ : bench) {
        prepared.window.ClearPanel(TPanel::HMaxMap);
        FillBlock(state.RandomField, state.LatticeSize, 0.0);
        FillWithBoundaryCopy(state.RandomField, state.LatticeSize, [&](int, int) {
            // Read inside the per-site callback, so the cost of converting the text is part of the
            // measured fill.
            const long double sd = prepared.window.ReadReal(TParameter::StandardDeviation);
            // The long double parameter selects the long double overload of std::log.
            return StoreDouble(PolarNormalDeviate(prepared.generator, 0.0L, sd,
                                                  [](long double s) { return std::log(s); }));
        });
        benchmark::DoNotOptimize(state.RandomField.Values.data());
    }
    bench.counters["sites/s"] = benchmark::Counter(static_cast<double>(Size) * Size,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QrfCommandWithLibraryLog)->Unit(benchmark::kMillisecond);

// The fixed engine seed yields the same 4096 values on every call.
std::vector<long double> PolarArguments() {
    std::mt19937 engine(1);
    std::vector<long double> arguments;
    while (arguments.size() < 4096) {
        // Maps a 32-bit draw to [-1, 1): 3221225472 / 4294967296 is 0.75, which becomes 0.5.
        const long double u = 2.0L * (static_cast<double>(engine()) / 4294967296.0) - 1.0L;
        const long double v = 2.0L * (static_cast<double>(engine()) / 4294967296.0) - 1.0L;
        const long double s = u * u + v * v;
        // Keeps points inside the unit circle and drops 0, whose logarithm is infinite. So u = v =
        // 0.5 gives 0.5 and stays, while 0.9 and 0.8 give 1.45 and are drawn again.
        if (s < 1.0L && s != 0.0L) {
            arguments.push_back(s);
        }
    }
    return arguments;
}

// Taking the callable by its own type lets the compiler inline it, without an indirect call
// blurring the comparison.
template <typename Logarithm>
void LogarithmOnly(benchmark::State& bench, Logarithm logarithm) {
    const std::vector<long double> arguments = PolarArguments();
    for (auto _ : bench) {
        long double sum = 0.0L;
        for (long double s : arguments) {
            sum += logarithm(s);
        }
        // Using the sum keeps the compiler from removing the loop.
        benchmark::DoNotOptimize(sum);
    }
    bench.counters["logs/s"] = benchmark::Counter(static_cast<double>(arguments.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExtendedLog(benchmark::State& bench) {
    LogarithmOnly(bench, [](long double s) { return ExtendedLog(s); });
}
BENCHMARK(BM_ExtendedLog);

void BM_LibraryLog(benchmark::State& bench) {
    LogarithmOnly(bench, [](long double s) { return std::log(s); });
}
BENCHMARK(BM_LibraryLog);

}  // namespace

BENCHMARK_MAIN();

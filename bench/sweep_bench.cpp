// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "commands.h"
#include "hysteresisengines.h"
#include "textconversion.h"

namespace {

// A window that only answers the boxes: it measures the simulation without drawing.
class TQuietWindow : public TWindowPort {
public:
    std::map<TEditBox, std::u32string> Texts = {
        {TEditBox::Edit1, U"0.04"}, {TEditBox::Edit2, U"2"},  {TEditBox::Edit3, U"10"},
        {TEditBox::Edit4, U"3"},    {TEditBox::Edit5, U"20"}, {TEditBox::Edit6, U"300"},
        {TEditBox::Edit10, U"-3"}};

    long double ReadReal(TEditBox box) override { return ReadRealText(Texts[box], U'.'); }
    std::int32_t ReadInteger(TEditBox box) override { return ReadIntegerText(Texts[box]); }
    std::string BoxText(TEditBox box) override { return ToUtf8(Texts[box]); }
    void WriteResult(TReadoutBox, long double) override {}
    void ClearPanel(TPanelShape) override {}
    void PaintCell(TMapPanel, int, int, TCellColour) override {}
    void DrawLoopFrame() override {}
    void PlotLoopPoint(double, double) override {}
    void SetProgressRange(int, int) override {}
    void SetSweepProgress(TSweepBranch, double) override {}
};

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
    window.Texts[TEditBox::Edit5] = std::u32string(size.begin(), size.end());
    window.Texts[TEditBox::Edit3] = enhancement;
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

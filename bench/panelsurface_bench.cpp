// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <QImage>

#include "latticepanels.h"
#include "panelsurface.h"

// One map panel painted in sweep order, as a run paints it once per field step.
static void BM_PaintMapPanel(benchmark::State& state) {
    QImage surface = MakeSurface(1000, 746, qRgb(240, 240, 240));
    std::uint32_t colour = BlackRgb;
    for (auto _ : state) {
        for (int i = 1; i <= PaintedSites; ++i) {
            for (int j = 1; j <= PaintedSites; ++j) {
                if (const auto cell = CellRect(TMapPanel::HMin, i, j)) {
                    FillPixels(surface, *cell, colour);
                }
            }
        }
        colour ^= YellowRgb;
        benchmark::DoNotOptimize(surface.constBits());
    }
    state.SetItemsProcessed(state.iterations() * PaintedSites * PaintedSites);
}
BENCHMARK(BM_PaintMapPanel);

BENCHMARK_MAIN();

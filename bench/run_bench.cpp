// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>

#include "tform1.h"

// The whole "Run" command as the button runs it: the sweep, every cell painted on
// the window's surface, the loop plotted, the read-out boxes written and the window
// repainted live. Measured on the initial texts with the lattice size and the number
// of steps given as the arguments, under the offscreen platform unless QT_QPA_PLATFORM
// names another: run once as it is and once on screen, under Xvfb with
// QT_QPA_PLATFORM=xcb, to see what the window system costs.
static void BM_RunCommand(benchmark::State& state) {
    TForm1 form;
    form.SeedClock = [] { return 1u; };
    form.ErrorDisplay = [&](const QString& message) { state.SkipWithError(qPrintable(message)); };
    form.SetDecimalSeparator(U'.');
    form.Edit5->setText(QString::number(state.range(0)));
    form.Edit6->setText(QString::number(state.range(1)));
    form.show();
    QCoreApplication::processEvents();
    form.Button1Click();
    form.Button2Click();
    for (auto _ : state) {
        form.Button3Click();
    }
}
BENCHMARK(BM_RunCommand)
    ->Args({20, 300})
    ->Args({300, 300})
    ->Args({20, 30000})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <cstdlib>

#include "tform1.h"

// The whole "Run" command as the button runs it: the sweep, every cell painted on
// the window's surface, the loop plotted, the read-out boxes written and the window
// repainted live. Measured under the offscreen platform on the initial texts with
// the lattice size given as the argument.
static void BM_RunCommand(benchmark::State& state) {
    TForm1 form;
    form.SeedClock = [] { return 1u; };
    form.ErrorDisplay = [&](const QString& message) { state.SkipWithError(qPrintable(message)); };
    form.SetDecimalSeparator(U'.');
    form.Edit5->setText(QString::number(state.range(0)));
    form.show();
    form.Button1Click();
    form.Button2Click();
    for (auto _ : state) {
        form.Button3Click();
    }
}
BENCHMARK(BM_RunCommand)->Arg(20)->Arg(300)->Unit(benchmark::kMillisecond);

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

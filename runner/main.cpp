// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "commandline.h"
#include "imagefiles.h"
#include "memoryestimate.h"
#include "outputfiles.h"
#include "study.h"
#include "studysummary.h"
#include "uniformgenerator.h"

namespace {

std::atomic<bool> StopRequested{false};

void RequestStop(int) {
    StopRequested = true;
}

int Fail(int status, const std::string& message) {
    std::cerr << ProgramName << ": " << message << '\n';
    return status;
}

// Realizations done, elapsed and remaining time, on one line of the terminal.
class TProgressLine {
public:
    explicit TProgressLine(long long total)
        : Total(total), Shown(isatty(STDERR_FILENO) != 0), Start(Clock::now()) {}

    void Update(long long done) {
        if (!Shown) {
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - Start).count();
        const double remaining = done > 0 ? elapsed * static_cast<double>(Total - done) / done : 0;
        std::fprintf(stderr, "\r%lld/%lld realizations, %.0f s elapsed, %s%.0f s remaining   ",
                     done, Total, elapsed, done > 0 ? "" : "? ", remaining);
        std::fflush(stderr);
    }
    void Finish() {
        if (Shown) {
            std::fputc('\n', stderr);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    long long Total;
    bool Shown;
    Clock::time_point Start;
};

void WriteOutputs(const std::filesystem::path& folder, const TStudy& study,
                  const std::vector<TRealizationResult>& results, const TStudySummary& summary) {
    WriteFileAtomically(folder / "summary.json", SummaryJson(study, results, summary));
    WriteFileAtomically(folder / "loop.csv", LoopCsv(results));
    WriteFileAtomically(folder / "mean-loop.csv", MeanLoopCsv(summary));
    WriteMapImages(folder / "maps", results.front().Maps);
}

// The window's picture needs Qt's application object, made here only when asked for, on
// the offscreen platform so that no window ever opens.
void WriteWindowImage(const std::filesystem::path& folder, const TStudy& study) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's start-up notes (no runtime folder, no fonts database
    // cache) are no concern of the runner's user.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::cerr << text.toStdString() << '\n';
        }
    });
    int argc = 1;
    char name[] = "exchange-bias-run";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    WritePngAtomically(folder / "window.png",
                       RenderWindowAfterRealization(study.Parameters, study.Seed));
}

// Creates the folder and proves that a file can be written there.
std::optional<std::string> PrepareFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return error.message();
    }
    try {
        const std::filesystem::path probe = folder / ".exchange-bias-run-probe";
        WriteFileAtomically(probe, "");
        std::filesystem::remove(probe);
    } catch (const std::exception& failure) {
        return failure.what();
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        (exit->Status == 0 ? std::cout : std::cerr) << exit->Output;
        return exit->Status;
    }
    const TRunnerOptions& options = std::get<TRunnerOptions>(parsed);

    TStudy study;
    study.Parameters = options.Parameters;
    try {
        ConvertAndCheck(study.Parameters);
    } catch (const TInputError& error) {
        return Fail(2, error.Message);
    }
    study.Seed = options.Seed.value_or(MillisecondsOfDayUtc());
    study.Realizations = options.Realizations;
    study.KeepMapsOfFirst = options.OutputFolder.has_value();

    const int requested = options.Threads > 0
                              ? options.Threads
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::uint64_t bytes = RealizationBytes(study.Parameters.Size);
    study.Threads =
        ThreadsThatFit(static_cast<int>(std::min<long long>(requested, study.Realizations)), bytes,
                       PhysicalMemoryBytes());
    if (study.Threads == 0) {
        return Fail(2, "--size: a lattice of " + study.Parameters.Texts[0] + " x " +
                           study.Parameters.Texts[0] + " sites needs about " +
                           std::to_string(bytes >> 20) + " MiB, more than this machine's " +
                           std::to_string(PhysicalMemoryBytes() >> 20) +
                           " MiB of physical memory allow.");
    }

    std::optional<std::filesystem::path> folder;
    if (options.OutputFolder) {
        folder = *options.OutputFolder;
        if (const auto problem = PrepareFolder(*folder)) {
            return Fail(2, "--out: cannot write to '" + *options.OutputFolder + "': " + *problem);
        }
    }

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    TProgressLine progress(study.Realizations);
    TStudyOutcome outcome =
        RunStudy(study, &StopRequested, [&progress](long long done) { progress.Update(done); });
    progress.Finish();
    if (outcome.Failure) {
        return Fail(1, "realization " + std::to_string(outcome.Failure->Realization) + " (seed " +
                           std::to_string(outcome.Failure->Seed) +
                           "): " + outcome.Failure->Message);
    }
    if (outcome.Stopped) {
        return Fail(130, "stopped; no files written.");
    }

    const TStudySummary summary = Summarize(outcome.Results);
    if (folder) {
        try {
            WriteOutputs(*folder, study, outcome.Results, summary);
            if (study.Parameters.Size <= MaxLatticeSize) {
                WriteWindowImage(*folder, study);
            }
        } catch (const std::exception& error) {
            return Fail(1, error.what());
        }
    }
    std::cout << (options.Json ? SummaryJson(study, outcome.Results, summary)
                               : SummaryTable(study, summary));
    return 0;
}

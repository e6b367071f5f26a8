// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "commandline.h"
#include "jobrun.h"
#include "memoryestimate.h"
#include "outputfiles.h"
#include "progressline.h"
#include "resumption.h"
#include "runoutputs.h"
#include "scanvalues.h"
#include "uniformgenerator.h"

namespace {

std::atomic<bool> StopRequested{false};

void RequestStop(int) {
    StopRequested = true;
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

// One process, or one rank of an MPI job; only rank 0 speaks and writes.
class TRunner {
public:
    TRunner(const TRunnerOptions& options, TRankLink* link) : Options(options), Link(link) {}

    int Run() {
        if (const int status = Agree(Prepare())) {
            return status;
        }
        if (const int status = Agree(Memory())) {
            return status;
        }
        if (const int status = Agree(IsRankZero() ? OpenFolder() : 0)) {
            return status;
        }
        ShareStart();
        return Execute();
    }

private:
    bool IsRankZero() const { return Link == nullptr || Link->Rank() == 0; }

    int Fail(int status, const std::string& message) {
        if (IsRankZero()) {
            std::cerr << ProgramName << ": " << message << '\n';
        }
        return status;
    }

    int Agree(int status) { return Link != nullptr ? Link->GreatestStatus(status) : status; }

    // Every rank converts the same texts and meets the same refusal; rank 0 reports it.
    int Prepare() {
        try {
            Job.Points = ScanPoints(Options.Parameters);
            for (TRunParameters& point : Job.Points) {
                ConvertAndCheck(point);
            }
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        }
        Job.IsScan = std::any_of(Options.Parameters.Texts.begin(), Options.Parameters.Texts.end(),
                                 IsScanText);
        Job.Seed = Options.Seed.value_or(MillisecondsOfDayUtc());
        Job.Realizations = Options.Realizations;
        Job.KeepMapsOfFirst = Options.OutputFolder.has_value();
        Job.KeepMapsOfEvery = Options.MapsOfEvery;
        Job.IndependentPoints = Options.IndependentPoints;
        Job.Snapshots = Options.Snapshots;
        return 0;
    }

    // Each rank checks its own node's memory, largest lattice of the scan first.
    int Memory() {
        const int ranksHere = Link != nullptr ? Link->RanksOnThisNode() : 1;
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const int requested =
            Options.Threads > 0 ? Options.Threads : std::max(1, cores / ranksHere);
        const TRunParameters* largest = &Job.Points[0];
        for (const TRunParameters& point : Job.Points) {
            largest = point.Size > largest->Size ? &point : largest;
        }
        // The loops of every realization are kept until the files are written.
        std::uint64_t loops = 0;
        for (const TRunParameters& point : Job.Points) {
            loops += LoopBytes(point.Steps, Job.Realizations);
            // --maps all keeps every realization's maps as well.
            if (Job.KeepMapsOfFirst && Job.KeepMapsOfEvery) {
                loops += KeptMapBytes(point.Size, Job.Snapshots.size()) *
                         static_cast<std::uint64_t>(Job.Realizations);
            }
        }
        const std::uint64_t physical = PhysicalMemoryBytes();
        if (loops >= physical / 10 * 9) {
            std::cerr << ProgramName << ": --steps/--realizations: the loops of all realizations "
                      << (Job.KeepMapsOfEvery ? "(and with --maps all their maps) " : "")
                      << "need about " << (loops >> 20) << " MiB, more than this machine's "
                      << (physical >> 20) << " MiB of physical memory allow.\n";
            return 2;
        }
        const std::uint64_t bytes = RealizationBytes(largest->Size);
        Job.Threads =
            ThreadsThatFit(static_cast<int>(std::min<long long>(requested, Job.UnitCount())), bytes,
                           physical - loops);
        if (Job.Threads > 0) {
            return 0;
        }
        std::cerr << ProgramName << ": --size: a lattice of " << largest->Texts[0] << " x "
                  << largest->Texts[0] << " sites needs about " << (bytes >> 20)
                  << " MiB, more than this machine's " << (PhysicalMemoryBytes() >> 20)
                  << " MiB of physical memory allow.\n";
        return 2;
    }

    // Rank 0: the folder, and the journal to continue or start.
    int OpenFolder() {
        Done.clear();
        if (!Options.OutputFolder) {
            return 0;
        }
        const std::filesystem::path folder = *Options.OutputFolder;
        if (const auto problem = PrepareFolder(folder)) {
            return Fail(2, "--out: cannot write to '" + *Options.OutputFolder + "': " + *problem);
        }
        try {
            TResumption start = StartJournal(folder, Options, Job);
            Journal.emplace(std::move(start.Journal));
            Done = std::move(start.Done);
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        }
        return 0;
    }

    // Rank 0's seed and finished units, on every rank.
    void ShareStart() {
        Results.assign(static_cast<std::size_t>(Job.UnitCount()), std::nullopt);
        for (auto& [unit, result] : Done) {
            Results[static_cast<std::size_t>(unit)] = std::move(result);
        }
        std::string start = std::to_string(Job.Seed);
        for (long long unit = 0; unit < Job.UnitCount(); ++unit) {
            start += Results[static_cast<std::size_t>(unit)] ? '1' : '0';
        }
        const std::size_t seedLength = start.size() - static_cast<std::size_t>(Job.UnitCount());
        if (Link != nullptr) {
            Link->Broadcast(start);
        }
        Job.Seed = static_cast<std::uint32_t>(std::stoul(start.substr(0, seedLength)));
        Remaining.clear();
        for (long long unit = 0; unit < Job.UnitCount(); ++unit) {
            if (start[seedLength + static_cast<std::size_t>(unit)] == '0') {
                Remaining.push_back(unit);
            }
        }
    }

    int Execute() {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        TProgressLine progress(Job.UnitCount(), Job.UnitCount() - Remaining.size(), IsRankZero());
        const TJobContext context{
            Job,
            Options.Parameters,
            Journal ? &*Journal : nullptr,
            Link,
            &StopRequested,
            [&progress](long long present) { progress.Update(present); },
            [this](const std::string& message) { Fail(1, message); },
        };
        int status = 0;
        try {
            status = RunJob(context, Remaining, Results);
        } catch (const std::exception& error) {  // the journal could not be written
            progress.Finish();
            Fail(1, error.what());
            if (Link != nullptr) {
                Link->Abort(1);
            }
            return 1;
        }
        progress.Finish();
        if (status == 130) {
            Fail(130, Journal ? "stopped; the finished realizations are kept for --resume."
                              : "stopped; no files written.");
            if (Link != nullptr) {
                Link->Abort(130);
            }
        }
        if (status != 0) {
            return status;
        }
        const int finished = IsRankZero() ? Finish() : 0;
        if (Link != nullptr) {
            Link->EndTogether();
        }
        return finished;
    }

    int Finish() {
        std::vector<TRealizationResult> results;
        results.reserve(Results.size());
        for (std::optional<TRealizationResult>& result : Results) {
            results.push_back(std::move(*result));
        }
        if (Options.OutputFolder) {
            try {
                WriteRunFiles(*Options.OutputFolder, Job, results);
                Journal->Remove();
            } catch (const std::exception& error) {
                return Fail(1, error.what());
            }
        }
        std::cout << RunSummary(Job, results, Options.Json);
        return 0;
    }

    const TRunnerOptions& Options;
    TRankLink* Link;
    TScanJob Job;
    std::optional<TJournal> Journal;
    std::vector<std::pair<long long, TRealizationResult>> Done;
    std::vector<std::optional<TRealizationResult>> Results;
    std::vector<long long> Remaining;
};

}  // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<TRankLink> link;
    try {
        link = JoinRanks(&argc, &argv);
    } catch (const std::exception& error) {
        std::cerr << ProgramName << ": " << error.what() << '\n';
        return 2;
    }
    const bool rankZero = link == nullptr || link->Rank() == 0;
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        if (rankZero) {
            (exit->Status == 0 ? std::cout : std::cerr) << exit->Output;
        }
        return exit->Status;
    }
    TRunner runner(std::get<TRunnerOptions>(parsed), link.get());
    return runner.Run();
}

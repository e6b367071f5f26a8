// SPDX-License-Identifier: MIT
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "commandline.h"
#include "dynamicsrealization.h"
#include "jobrun.h"
#include "memorycheck.h"
#include "outputfiles.h"
#include "progressline.h"
#include "protocolinputs.h"
#include "runoutputs.h"
#include "scanvalues.h"
#include "studyfolder.h"
#include "uniformgenerator.h"

namespace {

// Takes a run from the command line to its exit status, alone or as one rank of an MPI job. main
// joins the ranks, parses the options and hands over to TRunner, whose phases convert the input,
// plan memory, open the output folder and check for an early stop; the first nonzero status ends
// the run. ShareStart then separates finished units from remaining ones, Execute runs the latter,
// and rank 0 publishes files and prints the summary in Finish. The signal handlers only set this
// flag, which the later steps read and turn into status 130.
std::atomic<bool> StopRequested{false};

// Writes the text to stdout; a write error (a full disk, a closed pipe) is reported.
bool PrintSummary(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The result of fwrite is not needed: a failed write leaves the stream's error flag set, even
    // if the flush that follows has nothing left to do and succeeds.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        return true;
    }
    std::cerr << ProgramName << ": cannot write to standard output: " << std::strerror(errno)
              << '\n';
    return false;
}

// A handler may interrupt any code, even an allocation or a print, so it does no more than store
// the flag.
void RequestStop(int) {
    StopRequested = true;
}

// One process, or one rank of an MPI job; only rank 0 speaks and writes.
class TRunner {
public:
    TRunner(const TRunnerOptions& options, TRankLink* link) : Options(options), Link(link) {}

    int Run() {
        // The order matters: Memory needs the points and protocols that Prepare puts in Job, and
        // OpenFolder receives Job with its thread count set.
        for (const auto phase : {&TRunner::Prepare, &TRunner::Memory, &TRunner::OpenFolder,
                                 &TRunner::StopBeforeWork}) {
            // Every rank comes here after each phase, whether its own succeeded or not, since the
            // agreement needs all of them. A phase must therefore return its status rather than
            // leave on its own.
            if (const int status = Agree((this->*phase)())) {
                return status;
            }
        }
        ShareStart();
        return Execute();
    }

private:
    bool IsRankZero() const { return Link == nullptr || Link->Rank() == 0; }

    // Returns the status on every rank but prints on rank 0 only, so callers can write "return
    // Fail(...)" without asking which rank they are.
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
                CheckDynamicsFit(point, Options.Dynamics);
            }
            Job.Protocols = PrepareProtocols(Options.Protocols, Options.FieldsFile, Job.Points);
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        }
        Job.IsScan = std::any_of(Options.Parameters.Texts.begin(), Options.Parameters.Texts.end(),
                                 IsScanText);
        Job.Seed = Options.Seed.value_or(MillisecondsOfDayUtc());
        Job.Realizations = Options.Realizations;
        // Set on every rank, although only rank 0 opens the folder, because the unit whose maps
        // are kept may run elsewhere.
        Job.KeepMapsOfFirst = Options.OutputFolder.has_value();
        Job.Dynamics = Options.Dynamics;
        Job.KeepMapsOfEvery = Options.MapsOfEvery;
        Job.IndependentPoints = Options.IndependentPoints;
        Job.Snapshots = Options.Snapshots;
        return 0;
    }

    // Each rank checks its own node's memory, largest lattice of the scan first; a
    // refusal is told by rank 0, or by the rank that met it when rank 0 did not.
    int Memory() {
        std::string refusal = MemoryRefusal();
        std::string rankZeroRefused = refusal.empty() ? "0" : "1";
        // Every rank takes part, refused or not, and leaves with rank 0's answer in place of its
        // own. If rank 0 has room and rank 3 does not, rank 3 sees "0" and prints its refusal
        // itself; if both are refused, only rank 0 prints.
        if (Link != nullptr) {
            Link->Broadcast(rankZeroRefused);
        }
        if (!refusal.empty() && (IsRankZero() || rankZeroRefused == "0")) {
            const std::string rank =
                IsRankZero() ? "" : "rank " + std::to_string(Link->Rank()) + ": ";
            std::cerr << ProgramName << ": " << rank << refusal << '\n';
        }
        return refusal.empty() ? 0 : 2;
    }

    std::string MemoryRefusal() {
        const int ranksHere = Link != nullptr ? Link->RanksOnThisNode() : 1;
        // hardware_concurrency may return 0 when the count is unknown, so at least one core is
        // assumed.
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // Ranks on one node share its cores: 16 cores and 4 ranks give 4 threads each, and 4 cores
        // with 8 ranks still give 1. A thread count from the options is taken per rank, undivided.
        const int requested =
            Options.Threads > 0 ? Options.Threads : std::max(1, cores / ranksHere);
        const TMemoryPlan plan =
            PlanMemory(Job, requested, IsRankZero(), Options.OutputFolder.has_value());
        Job.Threads = plan.Threads;
        return plan.Refusal;
    }

    // Rank 0: the folder, and the journal to continue or start.
    int OpenFolder() {
        Done.clear();
        if (!IsRankZero() || !Options.OutputFolder) {
            return 0;
        }
        try {
            Folder.emplace(*Options.OutputFolder, Options, Job);
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        }
        Done = Folder->TakeFinished();
        return 0;
    }

    // Rank 0's seed and finished units, on every rank.
    void ShareStart() {
        Results.assign(static_cast<std::size_t>(Job.UnitCount()), std::nullopt);
        // Done has entries on rank 0 only, so on the other ranks every result starts out empty.
        // Its results are moved from and not used again.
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
        // Units finished earlier count from the start: with 100 units and 30 remaining, the line
        // begins at 70.
        TProgressLine progress(Job.UnitCount(),
                               Job.UnitCount() - static_cast<long long>(Remaining.size()),
                               IsRankZero() && !Options.Quiet, FieldStepsToShow());
        const TJobContext context{
            Job,
            Folder ? Folder->Journal() : nullptr,
            Link,
            &StopRequested,
            [&progress](long long present) { progress.Update(present); },
        };
        TJobOutcome outcome;
        try {
            outcome = RunJob(context, Remaining, Results, Failures);
        } catch (const std::exception& error) {  // the journal could not be written
            progress.Finish(Job.UnitCount() - static_cast<long long>(Remaining.size()));
            Fail(1, error.what());
            if (Link != nullptr) {
                // Aborting the job does not unwind the stack, so the folder is closed by hand
                // first.
                Folder.reset();
                Link->Abort(1);
            }
            return 1;
        }
        // Failed units are counted as well as finished ones, so after a stop the line shows how
        // many units were dealt with, not how many succeeded.
        progress.Finish(
            static_cast<long long>(std::count_if(Results.begin(), Results.end(),
                                                 [](const auto& r) { return r.has_value(); }) +
                                   Failures.size()));
        if (!outcome.SilentRanks.empty()) {
            Fail(130, SilentRanksMessage(outcome.SilentRanks));
            Folder.reset();  // the lock goes before MPI ends the job
            Link->Abort(130);
        }
        int status = outcome.Status;
        // Only rank 0 writes, and only when the job itself ended well. Unit failures do not show
        // in this status; Finish looks at them through Failures.
        if (status == 0 && IsRankZero()) {
            status = Finish();
        } else if (status == 130) {
            Fail(130, StoppedMessage());
        }
        return Link != nullptr ? Link->EndTogether(status) : status;
    }

    // The field steps of one realization, when lattices are large enough for a single
    // realization to outlast a progress line; 0 otherwise.
    long long FieldStepsToShow() const {
        long long steps = 0;
        bool large = false;
        for (const TRunParameters& point : Job.Points) {
            // The longest loop of the scan counts, even if it belongs to a small lattice: sizes
            // 500 and 1000 with 200 steps each give 202, size 500 alone gives 0.
            steps = std::max<long long>(steps, point.Steps + 2);
            large = large || point.Size >= 1000;
        }
        return large ? steps : 0;
    }

    // Folder is set on rank 0 only, so the text is right only there, which is also where Fail
    // prints it.
    std::string StoppedMessage() const {
        return Folder ? "stopped; the finished realizations are kept for --resume."
                      : "stopped; no files written.";
    }

    static std::string SilentRanksMessage(const std::vector<int>& silent) {
        std::string ranks;
        for (const int rank : silent) {
            ranks += (ranks.empty() ? "" : ", ") + std::to_string(rank);
        }
        return std::string(silent.size() == 1 ? "rank " : "ranks ") + ranks +
               " did not answer the stop (ended by a crash or a kill?); the finished "
               "realizations are kept for --resume.";
    }

    // A stop asked before the units run: every rank agrees on it.
    int StopBeforeWork() {
        // A signal may reach just one rank, so the shared answer decides and not the local flag.
        // Run agrees once more on the returned status, which keeps all ranks in step.
        if (Agree(StopRequested ? 130 : 0) == 0) {
            return 0;
        }
        return Fail(130, "stopped before any realization ran.");
    }

    // Each failed point once, named by its first failed unit and that unit's seed.
    TPointFailures FailedPoints() {
        // One text per point, empty for a point without failures; Finish relies on that emptiness
        // to tell which points can be written.
        TPointFailures failed(Job.Points.size());
        for (const TUnitFailure& failure : Failures) {
            std::string& message = failed[Job.PointOf(failure.Unit)];
            if (message.empty()) {
                message = UnitName(Job, Options.Parameters, failure.Unit) + ": " + failure.Message;
                Fail(1, message);
            }
        }
        return failed;
    }

    // The points that did not fail are written and summarized; a failed point's finished
    // realizations stay in the journal.
    int Finish() {
        const TPointFailures failed = FailedPoints();
        // A unit without a result keeps a default-constructed entry here and a null pointer in
        // kept, which is how the two are told apart. Both vectors have their full size from the
        // start, so the pointers stay valid.
        std::vector<TRealizationResult> results(Results.size());
        std::vector<const TRealizationResult*> kept(Results.size(), nullptr);
        for (std::size_t unit = 0; unit < Results.size(); ++unit) {
            if (Results[unit]) {
                results[unit] = std::move(*Results[unit]);
                kept[unit] = &results[unit];
            }
        }
        // A single study with any failure writes nothing. A scan is written as long as one point
        // has no failures: of three points with one failed, the other two are published.
        const bool anyWritten =
            Failures.empty() ||
            (Job.IsScan && std::any_of(failed.begin(), failed.end(),
                                       [](const std::string& why) { return why.empty(); }));
        // A folder that is already done is left as it is, but the summary below is still printed.
        if (Folder && !Folder->AlreadyDone() && anyWritten) {
            try {
                Folder->Publish(
                    [&](const std::filesystem::path& staging) {
                        ThrowIfStopped();
                        WriteRunFiles(staging, Job, results, failed);
                        ThrowIfStopped();  // the set is not moved into place once stopped
                    },
                    kept);
            } catch (const TStopRequested&) {
                return Fail(130, StoppedMessage());
            } catch (const std::exception& error) {
                return Fail(1, error.what());
            }
        }
        // Printed after publishing: if standard output fails, the status is 1 although the files
        // are already in place.
        if (!PrintSummary(RunSummary(Job, results, Options.Json, failed))) {
            return 1;
        }
        return Failures.empty() ? 0 : 1;
    }

    static void ThrowIfStopped() {
        if (StopRequested) {
            throw TStopRequested{};
        }
    }

    // Options and link belong to main and are only borrowed, so both must outlive the runner.
    const TRunnerOptions& Options;
    TRankLink* Link;
    TScanJob Job;
    std::optional<TStudyFolder> Folder;
    std::vector<std::pair<long long, TRealizationResult>> Done;
    // Indexed by unit number; empty means that this process holds no result for the unit.
    std::vector<std::optional<TRealizationResult>> Results;
    std::vector<long long> Remaining;
    std::vector<TUnitFailure> Failures;
};

}  // namespace

// From the start, before the libraries' own start-up: a stop at any moment ends the run
// with 130, its journal kept.
__attribute__((constructor(101))) static void CatchStops() {
    // The flag is initialized at compile time, so a signal can set it even before the program's
    // dynamic initializers have run.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

int main(int argc, char* argv[]) {
    std::unique_ptr<TRankLink> link;
    try {
        // Comes before parsing because it gets the addresses of argc and argv and may change them.
        // The link is declared before the runner and so destroyed after it.
        link = JoinRanks(&argc, &argv);
    } catch (const std::exception& error) {
        // No rank is known yet, so every process that fails here prints its own message.
        std::cerr << ProgramName << ": " << error.what() << '\n';
        return 2;
    }
    const bool rankZero = link == nullptr || link->Rank() == 0;
    const auto parsed = ParseCommandLine(argc, argv);
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        if (rankZero && exit->Status != 0) {
            std::cerr << exit->Output;
        }
        // Output with status 0 goes to stdout, and failing to write it turns the status into 1.
        // The other ranks return the status silently.
        return rankZero && exit->Status == 0 && !PrintSummary(exit->Output) ? 1 : exit->Status;
    }
    const TRunnerOptions& options = std::get<TRunnerOptions>(parsed);
    if (rankZero && options.Notice) {
        std::cerr << ProgramName << ": " << *options.Notice << '\n';
    }
    TRunner runner(options, link.get());
    return runner.Run();
}

// SPDX-License-Identifier: MIT
#include "studyrun.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <thread>

#include "dynamicsrealization.h"
#include "jobrun.h"
#include "memorycheck.h"
#include "outputfiles.h"
#include "protocolinputs.h"
#include "runoutputs.h"
#include "scanvalues.h"
#include "startrecord.h"
#include "studydigest.h"
#include "studyfolder.h"
#include "uniformgenerator.h"

namespace {

// One process, or one rank of an MPI job; only rank 0 speaks and writes.
class TStudyRun {
public:
    // Options, stop flag and voice are kept as references, so they must outlive the run. A null
    // link means a single process.
    TStudyRun(const TRunnerOptions& options, TRankLink* link, const std::atomic<bool>& stop,
              const TRunVoice& voice)
        : Options(options), Link(link), StopRequested(stop), Voice(voice) {}

    int Run() {
        if (IsRankZero() && Options.Notice) {
            Say(*Options.Notice);
        }
        // The order matters: Prepare builds the job, Memory sets its threads, OpenFolder may
        // replace its seed, and ShareStart passes that seed on. After each phase the ranks agree
        // on a status, so none goes on alone to wait for a rank that has left.
        for (const auto phase : {&TStudyRun::Prepare, &TStudyRun::Memory, &TStudyRun::OpenFolder,
                                 &TStudyRun::StopBeforeWork, &TStudyRun::ShareStart}) {
            if (const int status = Agree((this->*phase)())) {
                return status;
            }
        }
        return Execute();
    }

private:
    bool IsRankZero() const { return Link == nullptr || Link->Rank() == 0; }

    void Say(const std::string& line) const {
        if (Voice.Message) {
            Voice.Message(line);
        }
    }

    // Returns the status it was given, so that a caller can report and leave in one statement.
    // Other ranks stay silent, which keeps a shared refusal from being printed once per rank.
    int Fail(int status, const std::string& message) {
        if (IsRankZero()) {
            Say(message);
        }
        return status;
    }

    // With a link this is a joint call: every rank has to reach it, whatever its own status is.
    int Agree(int status) { return Link != nullptr ? Link->GreatestStatus(status) : status; }

    // Every rank converts the same texts and meets the same refusal; rank 0 reports it.
    int Prepare() {
        try {
            Job = PrepareJob(Options);
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        }
        return 0;
    }

    // Each rank checks its own node's memory, largest lattice of the scan first; a
    // refusal is told by rank 0, or by the rank that met it when rank 0 did not.
    int Memory() {
        std::string refusal = MemoryRefusal();
        // After the broadcast every rank knows whether rank 0 refused. If only rank 3 lacks
        // memory, the value is "0" and rank 3 speaks for itself; if rank 0 refused too, it alone
        // speaks.
        std::string rankZeroRefused = refusal.empty() ? "0" : "1";
        if (Link != nullptr) {
            Link->Broadcast(rankZeroRefused);
        }
        if (!refusal.empty() && (IsRankZero() || rankZeroRefused == "0")) {
            const std::string rank =
                IsRankZero() ? "" : "rank " + std::to_string(Link->Rank()) + ": ";
            Say(rank + refusal);
        }
        return refusal.empty() ? 0 : 2;
    }

    std::string MemoryRefusal() {
        const int ranksHere = Link != nullptr ? Link->RanksOnThisNode() : 1;
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // Without a thread count the node's cores are shared among its ranks: 16 cores and 4 ranks
        // give 4 threads each, and never less than 1. The core count may be reported as 0, hence
        // the lower bound above.
        const int requested =
            Options.Threads > 0 ? Options.Threads : std::max(1, cores / ranksHere);
        const TMemoryPlan plan =
            PlanMemory(Job, requested, IsRankZero(), Options.OutputFolder.has_value());
        // The job runs with the plan's thread count, not with the requested one.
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
            // The job is passed in to be changed: a continued study gives it the journal's seed.
            Folder.emplace(*Options.OutputFolder, Options, Job);
        } catch (const TInputError& error) {
            return Fail(2, error.Message);
        } catch (const TOutputError& error) {
            return Fail(1, error.Message);
        }
        // Moves the finished units out of the folder; ShareStart then puts them into Results.
        Done = Folder->TakeFinished();
        return 0;
    }

    // Rank 0's seed and finished units, on every rank, before any unit runs: the other
    // ranks compute from nothing they derived themselves. A rank whose own study is not
    // rank 0's (another program version or command line on its node) refuses to run.
    int ShareStart() {
        // One place for each unit, indexed by unit number; an empty place means no result here.
        Results.assign(static_cast<std::size_t>(Job.UnitCount()), std::nullopt);
        for (auto& [unit, result] : Done) {
            Results[static_cast<std::size_t>(unit)] = std::move(result);
        }
        // On the other ranks Done is empty, so their own record marks nothing as finished; rank
        // 0's record replaces it below.
        TStartRecord start{Job.Seed, StudyDigest(Job), {}};
        for (const auto& result : Results) {
            start.Done.push_back(result.has_value());
        }
        if (Link != nullptr) {
            std::string bytes = IsRankZero() ? EncodeStartRecord(start) : std::string();
            Link->Broadcast(bytes);
            try {
                start = DecodeStartRecord(bytes);
            } catch (const std::runtime_error& error) {
                return RankRefusal(error.what());
            }
            // The size is checked along with the digest because the loop below reads a flag for
            // every unit of this rank's job.
            if (start.StudyDigest != StudyDigest(Job) ||
                start.Done.size() != static_cast<std::size_t>(Job.UnitCount())) {
                return RankRefusal(
                    "its study is not rank 0's: start every rank with the same program version "
                    "and options.");
            }
            // Ranks without a given seed take theirs from the clock and may differ, so rank 0's
            // seed is used everywhere.
            Job.Seed = start.Seed;
        }
        // Built from the shared flags, so each rank gets the same list in ascending order. The
        // other ranks learn only that a unit is finished, not its result.
        Remaining.clear();
        for (long long unit = 0; unit < Job.UnitCount(); ++unit) {
            if (!start.Done[static_cast<std::size_t>(unit)]) {
                Remaining.push_back(unit);
            }
        }
        return 0;
    }

    // A refusal only this rank meets: it says so itself.
    int RankRefusal(const std::string& why) {
        Say("rank " + std::to_string(Link->Rank()) + ": " + why);
        return 2;
    }

    int Execute() {
        // Progress starts from the units already finished, so a resumed run does not begin again
        // at zero.
        TProgressLine progress(Job.UnitCount(),
                               Job.UnitCount() - static_cast<long long>(Remaining.size()),
                               IsRankZero() && !Options.Quiet, FieldStepsToShow(),
                               std::chrono::minutes(1), Voice.Progress);
        const TJobContext context{
            Job,
            Folder ? Folder->Journal() : nullptr,
            Link,
            &StopRequested,
            [&](long long present) {
                progress.Update(present);
                if (Voice.Units) {
                    Voice.Units(present);
                }
            },
        };
        TJobOutcome outcome;
        try {
            outcome = RunJob(context, Remaining, Results, Failures);
        } catch (const std::exception& error) {  // the journal could not be written
            progress.Finish(Job.UnitCount() - static_cast<long long>(Remaining.size()));
            Fail(1, std::string(error.what()) +
                        (Folder ? "; the realizations journaled so far are kept: once that is "
                                  "mended, continue with --resume."
                                : ""));
            if (Link != nullptr) {
                // The folder is closed first, because Abort may end the process without running
                // destructors, and the lock would then stay behind.
                Folder.reset();
                Link->Abort(1);
            }
            return 1;
        }
        // Failed units count as dealt with, so the last line shows the results and the failures
        // together.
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
        // Only rank 0 writes and summarizes. Failed units are reported in Finish, which then
        // returns 1.
        if (status == 0 && IsRankZero()) {
            status = Finish();
        } else if (status == 130) {
            Fail(130, StoppedMessage());
        }
        // The ranks leave together, after rank 0 has finished writing.
        return Link != nullptr ? Link->EndTogether(status) : status;
    }

    // The field steps of one realization, when lattices are large enough for a single
    // realization to outlast a progress line; 0 otherwise, and for the adiabatic dynamics,
    // whose points are avalanches (millions a loop), not steps.
    long long FieldStepsToShow() const {
        if (Job.Dynamics.Dynamics == TDynamics::Adiabatic) {
            return 0;
        }
        long long steps = 0;
        bool large = false;
        for (const TRunParameters& point : Job.Points) {
            steps = std::max<long long>(steps, point.Steps + 2);
            // One lattice with an edge of 1000 or more is enough, and the largest step count of
            // all points is used: sizes 500 and 2000 with 300 steps give 302, size 500 alone gives
            // 0.
            large = large || point.Size >= 1000;
        }
        return large ? steps : 0;
    }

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
        // The stop may have reached only some of the ranks; agreeing on 130 makes all of them
        // leave here instead of some starting work.
        if (Agree(StopRequested ? 130 : 0) == 0) {
            return 0;
        }
        return Fail(130, "stopped before any realization ran.");
    }

    // Each failed point once, named by its first failed unit and that unit's seed.
    TPointFailures FailedPoints() {
        // One text for each point, where an empty one means that the point did not fail. Finish
        // relies on this to find points worth writing.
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
        TPointFailures failed = FailedPoints();
        // Has a place for every unit, with default results where there is none; the pointers in
        // kept tell the real ones apart. They point into this vector, so it must not be resized or
        // moved from before Publish is done.
        std::vector<TRealizationResult> results(Results.size());
        std::vector<const TRealizationResult*> kept(Results.size(), nullptr);
        for (std::size_t unit = 0; unit < Results.size(); ++unit) {
            if (Results[unit]) {
                results[unit] = std::move(*Results[unit]);
                kept[unit] = &results[unit];
            }
        }
        // A single study with a failed unit writes no files. A scan still writes them when at
        // least one of its points has no failure.
        const bool anyWritten =
            Failures.empty() ||
            (Job.IsScan && std::any_of(failed.begin(), failed.end(),
                                       [](const std::string& why) { return why.empty(); }));
        // Used by both Heal and Publish. A stop thrown in here passes through their handlers,
        // which drop the staging folder before it arrives below.
        const auto write = [&](const std::filesystem::path& staging) {
            ThrowIfStopped();
            WriteRunFiles(staging, Job, results, failed, &StopRequested);
            ThrowIfStopped();  // the set is not moved into place once stopped
        };
        try {
            if (Folder && Folder->AlreadyDone()) {
                Restored(Folder->Heal(write));
            } else if (Folder && anyWritten) {
                Folder->Publish(write, kept);
            }
        } catch (const TStopRequested&) {
            // A stop is caught before other exceptions so that it ends with 130 and not as a
            // failure to write.
            return Fail(130, StoppedMessage());
        } catch (const std::exception& error) {
            return Fail(1, std::string(error.what()) +
                               "; the files in place are as they were, and the journal keeps "
                               "every realization: once that is mended, run again with --resume.");
        }
        std::string summary;
        try {
            summary = RunSummary(Job, results, Options.Json, failed, &StopRequested);
        } catch (const TStopRequested&) {
            // By now the files have been moved into place, so a stop loses only the summary and
            // the message says so.
            return Fail(130, "stopped" + std::string(Folder ? "; the files are in place." : "."));
        }
        if (Voice.Summary && !Voice.Summary(summary)) {
            return 1;
        }
        // Taken before the hand-over below, which moves Failures away.
        const int status = Failures.empty() ? 0 : 1;
        if (Voice.Results) {
            Voice.Results(Job, std::move(results), std::move(Failures), std::move(failed));
        }
        return status;
    }

    // The files a done study had lost or changed, written again from its journal.
    void Restored(const std::vector<std::string>& names) {
        std::string list;
        for (const std::string& name : names) {
            list += (list.empty() ? "" : ", ") + name;
        }
        if (!list.empty()) {
            Say("restored from the journal: " + list + ".");
        }
    }

    void ThrowIfStopped() const {
        if (StopRequested) {
            throw TStopRequested{};
        }
    }

    const TRunnerOptions& Options;
    TRankLink* Link;
    const std::atomic<bool>& StopRequested;
    const TRunVoice& Voice;
    TScanJob Job;
    // Set only on rank 0 of a run with an output folder. It holds the folder's lock, so resetting
    // it gives the folder free.
    std::optional<TStudyFolder> Folder;
    // Carries the journal's units from OpenFolder to ShareStart and stays empty on the other
    // ranks.
    std::vector<std::pair<long long, TRealizationResult>> Done;
    std::vector<std::optional<TRealizationResult>> Results;
    std::vector<long long> Remaining;
    std::vector<TUnitFailure> Failures;
};

}  // namespace

// Builds the job from the options alone, apart from the clock seed and a fields file. Any bad
// point throws here, so a scan is refused as a whole before any of its units runs.
TScanJob PrepareJob(const TRunnerOptions& options) {
    TScanJob job;
    job.Points = ScanPoints(options.Parameters);
    for (TRunParameters& point : job.Points) {
        ConvertAndCheck(point);
        CheckDynamicsFit(point, options.Dynamics);
        CheckSnapshotsFit(options.Snapshots, point, options.Dynamics);
    }
    // Comes after the loop because it is given the points with their converted values.
    job.Protocols = PrepareProtocols(options.Protocols, options.FieldsFile, job.Points);
    // Decided by the typed texts and not by the number of points: one list or range among the
    // options is enough.
    job.IsScan =
        std::any_of(options.Parameters.Texts.begin(), options.Parameters.Texts.end(), IsScanText);
    job.Seed = options.Seed.value_or(MillisecondsOfDayUtc());
    job.Realizations = options.Realizations;
    // Maps of the first realization are kept only when there is a folder to write them to.
    job.KeepMapsOfFirst = options.OutputFolder.has_value();
    job.Dynamics = options.Dynamics;
    job.KeepMapsOfEvery = options.MapsOfEvery;
    job.IndependentPoints = options.IndependentPoints;
    job.Snapshots = options.Snapshots;
    return job;
}

// Returns the exit status: 0 when all went well, 1 for a failed unit or output, 2 for a refused
// start and 130 for a stop.
int RunStudy(const TRunnerOptions& options, TRankLink* link, const std::atomic<bool>& stop,
             const TRunVoice& voice) {
    return TStudyRun(options, link, stop, voice).Run();
}

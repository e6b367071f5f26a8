// SPDX-License-Identifier: MIT
#include "inmemorystudy.h"

#include <algorithm>
#include <thread>

#include "dynamicsrealization.h"
#include "jobrun.h"
#include "memorycheck.h"
#include "outputfiles.h"
#include "studyrun.h"
#include "scanvalues.h"
#include "uniformgenerator.h"

namespace {

// Runs a study in this process through the runner's own parser, job preparation and run functions,
// and hands the results back as values. The constructor parses the arguments and prepares the job
// once. Each run method is const and works on a copy of the stored job or options, so one study
// can be run repeatedly with other threads, seeds or folders. The caller stops a run through the
// atomic flag and follows it through the counter.
TRunnerOptions Parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{ProgramName};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const auto parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    // Whenever the parser wants the program to exit, its output becomes an exception, because a
    // library call must not end the host process. The program name and the trailing newlines are
    // cut off, as they only suit a terminal.
    if (const auto* exit = std::get_if<TCommandLineExit>(&parsed)) {
        std::string message = exit->Output;
        const std::string prefix = std::string(ProgramName) + ": ";
        if (message.starts_with(prefix)) {
            message.erase(0, prefix.size());
        }
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw TInputError{message};
    }
    return std::get<TRunnerOptions>(parsed);
}

}  // namespace

TInMemoryStudy::TInMemoryStudy(const std::vector<std::string>& arguments)
    : Parsed(Parse(arguments)) {
    ScanJob = PrepareJob(Parsed);  // the runner's own preparation
}

TInMemoryStudy::TOutcome TInMemoryStudy::Run(int threads, const std::atomic<bool>& stop,
                                             std::atomic<long long>& present) const {
    TScanJob job = ScanJob;
    // hardware_concurrency() may return 0 when the number of cores is unknown, so at least one
    // thread is assumed.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const TMemoryPlan plan = PlanMemory(job, threads > 0 ? threads : cores, true, false);
    if (!plan.Refusal.empty()) {
        throw TInputError{plan.Refusal};
    }
    job.Threads = plan.Threads;
    // The list names every unit, 0 to UnitCount() - 1, so a position in results is also the unit's
    // number.
    std::vector<long long> units(static_cast<std::size_t>(job.UnitCount()));
    for (std::size_t unit = 0; unit < units.size(); ++unit) {
        units[unit] = static_cast<long long>(unit);
    }
    std::vector<std::optional<TRealizationResult>> results(units.size());
    TOutcome outcome;
    outcome.Job = job;
    const TJobContext context{job, nullptr, nullptr, &stop,
                              [&present](long long done) { present = done; }};
    outcome.Stopped = RunJob(context, units, results, outcome.Failures).Status != 0;
    outcome.FailedPoints.assign(job.Points.size(), "");
    for (const TUnitFailure& failure : outcome.Failures) {
        std::string& message = outcome.FailedPoints[job.PointOf(failure.Unit)];
        // Only the first failure listed for a point gives its message; a point whose text stays
        // empty had no failure.
        if (message.empty()) {
            message = UnitName(job, Parsed.Parameters, failure.Unit) + ": " + failure.Message;
        }
    }
    outcome.Results.resize(results.size());
    for (std::size_t unit = 0; unit < results.size(); ++unit) {
        // A unit that failed or was not reached keeps a default-constructed result. Skipping it
        // instead would shift the later results away from their unit numbers.
        if (results[unit]) {
            outcome.Results[unit] = std::move(*results[unit]);
        }
    }
    return outcome;
}

TInMemoryStudy::TFolderOutcome TInMemoryStudy::RunInFolder(
    const std::string& folder, std::optional<std::uint32_t> seed, bool resume, bool force,
    int threads, const std::atomic<bool>& stop, std::atomic<long long>& present) const {
    TRunnerOptions options = Parsed;
    options.OutputFolder = folder;
    options.Seed = seed ? seed : Parsed.Seed;
    options.Resume = resume;
    options.Force = force;
    options.Threads = threads;
    options.Quiet = true;
    TFolderOutcome outcome;
    TRunVoice voice;
    voice.Summary = [](const std::string&) { return true; };
    voice.Message = [&](const std::string& line) { outcome.Messages.push_back(line); };
    voice.Units = [&](long long done) { present = done; };
    // Only this callback fills the outcome. When RunStudy returns without calling it, the optional
    // stays empty and the caller has just the status and the messages.
    voice.Results = [&](const TScanJob& job, std::vector<TRealizationResult>&& results,
                        std::vector<TUnitFailure>&& failures, TPointFailures&& failedPoints) {
        outcome.Outcome = TOutcome{job, std::move(results), std::move(failures),
                                   std::move(failedPoints), false};
    };
    outcome.Status = RunStudy(options, nullptr, stop, voice);
    return outcome;
}

TRealizationResult TInMemoryStudy::RunWithMaps(long long unit,
                                               const std::atomic<bool>& stop) const {
    // The map flags are set on a copy, so later calls of Run do not keep maps for their units.
    TScanJob job = ScanJob;
    job.KeepMapsOfFirst = true;
    job.KeepMapsOfEvery = true;
    return RunUnit(job, unit, &stop);
}
